# The GenOEP plug-in as the program uses it: loaded at run time from its
# built file and called through its C entry points, directly (genoep_tests)
# and from the main window (tst_oep_plugin).
if(TARGET GenOEP)
  add_executable(genoep_tests ${CMAKE_CURRENT_SOURCE_DIR}/genoep/test_genoep_plugin.cpp)
  target_link_libraries(genoep_tests PRIVATE kestrix_core kestrix_data GTest::gtest_main ${CMAKE_DL_LIBS})
  target_compile_definitions(genoep_tests PRIVATE KX_GENOEP_PLUGIN="$<TARGET_FILE:GenOEP>")
  add_dependencies(genoep_tests GenOEP)
  gtest_discover_tests(genoep_tests DISCOVERY_MODE PRE_TEST)

  if(TARGET tst_oep_plugin)
    target_compile_definitions(tst_oep_plugin PRIVATE KX_GENOEP_PLUGIN="$<TARGET_FILE:GenOEP>")
    add_dependencies(tst_oep_plugin GenOEP)
  endif()
endif()
