# The fuzz harnesses: built with clang on demand (fuzz/CMakeLists.txt) and
# each run briefly over a working folder and its committed starting corpus
# (the whole step about two minutes; the PE path, the largest, runs longest).
# Every run's log names the starting corpus and how many of its inputs
# libFuzzer read; a run without its corpus fails. Label "fuzz":
# `ctest -LE fuzz` leaves them out.
if(TARGET fuzzers)
  add_test(NAME fuzz_build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target fuzzers)
  set_tests_properties(fuzz_build PROPERTIES FIXTURES_SETUP kx_fuzzers LABELS fuzz TIMEOUT 1800)
  set(KX_FUZZ_SECONDS_pe 45)
  foreach(name ${KX_FUZZERS})
    set(seconds 20)
    if(DEFINED KX_FUZZ_SECONDS_${name})
      set(seconds ${KX_FUZZ_SECONDS_${name}})
    endif()
    add_test(NAME fuzz_${name}_run
             COMMAND ${CMAKE_COMMAND} -DFUZZER=${KX_FUZZ_${name}_BINARY} -DWORK=${CMAKE_BINARY_DIR}/fuzz/work/${name}
                     -DSTARTING_CORPUS=${CMAKE_SOURCE_DIR}/fuzz/corpus/${name} -DSECONDS=${seconds}
                     -P ${CMAKE_SOURCE_DIR}/fuzz/run_fuzzer.cmake)
    set_tests_properties(fuzz_${name}_run PROPERTIES FIXTURES_REQUIRED kx_fuzzers LABELS fuzz TIMEOUT 300
                         RESOURCE_LOCK kx_fuzz_cpu)
  endforeach()
  # A run whose starting corpus is not there fails instead of starting from nothing.
  add_test(NAME fuzz_run_needs_its_corpus
           COMMAND ${CMAKE_COMMAND} -DFUZZER=${KX_FUZZ_pe_BINARY} -DWORK=${CMAKE_BINARY_DIR}/fuzz/work/none
                   -DSTARTING_CORPUS=${CMAKE_SOURCE_DIR}/fuzz/corpus/none -DSECONDS=1
                   -P ${CMAKE_SOURCE_DIR}/fuzz/run_fuzzer.cmake)
  set_tests_properties(fuzz_run_needs_its_corpus PROPERTIES LABELS fuzz PASS_REGULAR_EXPRESSION "No starting corpus")
endif()
