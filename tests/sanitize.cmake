# The core, command-line and plug-in tests once more, built with
# AddressSanitizer and UndefinedBehaviorSanitizer in a second build folder
# (build/sanitize, without the windows and the benchmarks). A sanitizer report
# fails the test. Label "sanitize": `ctest -LE sanitize` leaves them out.
option(KESTRIX_SANITIZED "This build is the sanitizer build (adds no sanitizer pass of its own)" OFF)
if(NOT KESTRIX_SANITIZED AND TARGET core_tests AND TARGET cli_tests)
  set(KX_SAN_DIR ${CMAKE_BINARY_DIR}/sanitize)
  set(KX_SAN_TARGETS core_tests cli_tests kestrix-cli)
  if(TARGET genoep_tests)
    list(APPEND KX_SAN_TARGETS genoep_tests GenOEP)
  endif()
  string(REPLACE ";" "," targets "${KX_SAN_TARGETS}")
  add_test(NAME sanitize_build
           COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DBINARY=${KX_SAN_DIR} "-DGENERATOR=${CMAKE_GENERATOR}"
                   "-DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}" -DTARGETS=${targets}
                   -P ${CMAKE_SOURCE_DIR}/cmake/SanitizeBuild.cmake)
  set_tests_properties(sanitize_build PROPERTIES FIXTURES_SETUP kx_sanitize LABELS sanitize TIMEOUT 2400)
  set(KX_SAN_ENV "TZ=Europe/Berlin;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
                 "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  foreach(t ${KX_SAN_TARGETS})
    if(t MATCHES "_tests$")
      add_test(NAME sanitize_${t} COMMAND ${KX_SAN_DIR}/tests/${t} --gtest_brief=1)
      set_tests_properties(sanitize_${t} PROPERTIES FIXTURES_REQUIRED kx_sanitize LABELS sanitize TIMEOUT 1200
                           ENVIRONMENT "${KX_SAN_ENV}")
    endif()
  endforeach()
endif()
