# Runs the fuzzer for SECONDS over WORK (new inputs land there) and the STARTING_CORPUS
# folder, and prints libFuzzer's final figures. Fails when the fuzzer fails.
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=16384
          -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${STARTING_CORPUS}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(REGEX MATCHALL "stat::[a-z_]+:[ \t]*[0-9]+" stats "${err}")
foreach(s ${stats})
  message(STATUS "${s}")
endforeach()
if(NOT result EQUAL 0)
  string(LENGTH "${err}" n)
  if(n GREATER 6000)
    math(EXPR start "${n} - 6000")
    string(SUBSTRING "${err}" ${start} 6000 err)
  endif()
  message(FATAL_ERROR "The fuzzer failed (exit ${result}); inputs are kept in ${WORK}/artifacts\n${err}")
endif()
