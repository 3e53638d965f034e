# The Windows build (mingw-w64) tested under Wine, where both are installed:
# windows_build cross-builds kestrix-cli.exe, GenOEP.dll and the Windows test
# programs into build/windows; windows_under_wine runs them with wine64 and
# compares kestrix-cli.exe's reports with this build's kestrix-cli. Label
# "windows": `ctest -LE windows` leaves them out.
find_program(KX_WINE64 NAMES wine64 PATHS /usr/lib/wine)
find_program(KX_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
find_package(Python3 COMPONENTS Interpreter)
if(NOT WIN32 AND KX_WINE64 AND KX_MINGW_CXX AND Python3_FOUND AND TARGET kestrix-cli)
  set(KX_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows)
  add_test(NAME windows_build
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-windows.sh ${KX_WINDOWS_BUILD}
                   kestrix-cli GenOEP core_tests windows_tests)
  set_tests_properties(windows_build PROPERTIES FIXTURES_SETUP kx_windows LABELS windows TIMEOUT 1800)
  add_test(NAME windows_under_wine
           COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/run_under_wine.sh ${KX_WINDOWS_BUILD} $<TARGET_FILE:kestrix-cli>)
  set_tests_properties(windows_under_wine PROPERTIES FIXTURES_REQUIRED kx_windows LABELS windows TIMEOUT 900
                                                     ENVIRONMENT "TZ=Europe/Berlin")
endif()

# The Windows zip: made from the Windows build, unpacked and run under Wine.
# It shares the Wine prefix of windows_under_wine, so the two take turns.
if(TARGET kestrix-cli AND KX_WINDOWS_BUILD)
  add_test(NAME windows_zip
           COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/check_zip.sh ${KX_WINDOWS_BUILD}
                   ${CMAKE_SOURCE_DIR}/tests/fixtures/everyday/pe-executable-1.exe)
  set_tests_properties(windows_zip PROPERTIES FIXTURES_REQUIRED kx_windows LABELS windows TIMEOUT 600
                                              RESOURCE_LOCK kx_wineprefix)
  set_tests_properties(windows_under_wine PROPERTIES RESOURCE_LOCK kx_wineprefix)
endif()
