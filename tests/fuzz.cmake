# The PE fuzzer: built with clang on demand (fuzz/CMakeLists.txt) and run for
# about a minute over a working copy of the committed starting corpus. Label
# "fuzz": `ctest -LE fuzz` leaves it out.
if(TARGET fuzz_pe)
  set(KX_FUZZ_WORK ${CMAKE_BINARY_DIR}/fuzz/work)
  add_test(NAME fuzz_pe_build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target fuzz_pe)
  set_tests_properties(fuzz_pe_build PROPERTIES FIXTURES_SETUP kx_fuzz_pe LABELS fuzz TIMEOUT 900)
  add_test(NAME fuzz_pe_run
           COMMAND ${CMAKE_COMMAND} -DFUZZER=${KX_FUZZ_PE_BINARY} -DWORK=${KX_FUZZ_WORK}
                   -DSEEDS=${CMAKE_SOURCE_DIR}/fuzz/corpus/pe -DSECONDS=60
                   -P ${CMAKE_SOURCE_DIR}/fuzz/run_fuzzer.cmake)
  set_tests_properties(fuzz_pe_run PROPERTIES FIXTURES_REQUIRED kx_fuzz_pe LABELS fuzz TIMEOUT 300)
endif()
