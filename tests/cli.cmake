# kestrix-cli tests (GoogleTest): tests/cli/*.cpp in one executable that runs
# the built kestrix-cli on fixtures it makes, and tests the CLI's own pieces.
if(TARGET kestrix-cli)
  add_executable(cli_tests
    cli/cli_run.cpp cli/record_schema.cpp cli/test_cli_hostile_names.cpp cli/test_cli_limits.cpp cli/test_cli_mismatches.cpp cli/test_cli_parts.cpp cli/test_cli_pe.cpp cli/test_cli_pe_details.cpp
    cli/test_cli_process.cpp cli/test_cli_records.cpp cli/test_cli_text.cpp)
  target_link_libraries(cli_tests PRIVATE kestrix_cli_lib GTest::gtest_main)
  target_include_directories(cli_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(cli_tests PRIVATE KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                KX_CLI_PATH="$<TARGET_FILE:kestrix-cli>")
  add_dependencies(cli_tests kestrix-cli)
  gtest_discover_tests(cli_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "TZ=Europe/Berlin")
endif()

# The text report against the main window's own controls (offscreen).
if(TARGET kestrix-cli AND TARGET kx_ui_test_helpers)
  add_executable(tst_cli_window ${CMAKE_CURRENT_SOURCE_DIR}/cli/window/tst_cli_window.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/cli/cli_run.cpp)
  set_target_properties(tst_cli_window PROPERTIES AUTOMOC ON)
  target_link_libraries(tst_cli_window PRIVATE kx_ui_test_helpers kestrix_cli_lib)
  target_include_directories(tst_cli_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/cli)
  target_compile_definitions(tst_cli_window PRIVATE KX_CLI_PATH="$<TARGET_FILE:kestrix-cli>")
  add_dependencies(tst_cli_window kestrix-cli)
  add_test(NAME tst_cli_window COMMAND tst_cli_window)
  set_tests_properties(tst_cli_window PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin" TIMEOUT 300)

  # Every value the window shows against the JSON record of the same file.
  add_executable(tst_window_json_parity ${CMAKE_CURRENT_SOURCE_DIR}/cli/window/tst_window_json_parity.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/cli/cli_run.cpp)
  set_target_properties(tst_window_json_parity PROPERTIES AUTOMOC ON)
  target_link_libraries(tst_window_json_parity PRIVATE kx_ui_test_helpers kestrix_cli_lib)
  target_include_directories(tst_window_json_parity PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/cli)
  target_compile_definitions(tst_window_json_parity PRIVATE KX_CLI_PATH="$<TARGET_FILE:kestrix-cli>"
                                                            KX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(tst_window_json_parity kestrix-cli)
  add_test(NAME tst_window_json_parity COMMAND tst_window_json_parity)
  set_tests_properties(tst_window_json_parity PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin"
                       TIMEOUT 300)
endif()

# The PE details against an independent reader (Debian's python3-pefile,
# installed by scripts/deps.sh) over the PE fixtures.
if(TARGET kestrix-cli AND EXISTS /usr/bin/python3)
  add_test(NAME pe_details_vs_pefile
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/pefile_compare.py --cli $<TARGET_FILE:kestrix-cli>
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/pe ${CMAKE_SOURCE_DIR}/tests/fixtures/everyday)
  set_tests_properties(pe_details_vs_pefile PROPERTIES SKIP_RETURN_CODE 2 TIMEOUT 300)
endif()
