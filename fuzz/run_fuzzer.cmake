# Runs the fuzzer for SECONDS over WORK/corpus (new inputs land there) and the
# committed STARTING_CORPUS folder, and prints the corpus it started from and
# libFuzzer's final figures. Fails when the fuzzer fails, and when the starting
# corpus is missing or empty or libFuzzer read fewer inputs than it holds.
if(NOT STARTING_CORPUS OR NOT IS_DIRECTORY "${STARTING_CORPUS}")
  message(FATAL_ERROR "No starting corpus: STARTING_CORPUS='${STARTING_CORPUS}' is not a folder")
endif()
file(GLOB corpus_files LIST_DIRECTORIES false "${STARTING_CORPUS}/*")
list(LENGTH corpus_files corpus_count)
if(corpus_count EQUAL 0)
  message(FATAL_ERROR "The starting corpus ${STARTING_CORPUS} is empty")
endif()
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=16384
          -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${STARTING_CORPUS}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
# Before it starts, libFuzzer says how many files it read from both folders
# ("... corpus: files: N ...").
set(read 0)
if(err MATCHES "corpus: files: ([0-9]+)")
  set(read ${CMAKE_MATCH_1})
endif()
message(STATUS "starting corpus ${STARTING_CORPUS} (${corpus_count} files), libFuzzer read ${read} inputs")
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
if(read LESS corpus_count)
  message(FATAL_ERROR "libFuzzer read ${read} inputs, fewer than the ${corpus_count} of the starting corpus")
endif()
