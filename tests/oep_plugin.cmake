# The stand-in OEP plug-in the PE window tests load.
if(KESTRIX_BUILD_GUI AND TARGET tst_pe_windows)
  add_library(test_genoep SHARED ${CMAKE_CURRENT_SOURCE_DIR}/ui/plugins/test_genoep.cpp)
  add_dependencies(tst_pe_windows test_genoep)
  target_compile_definitions(tst_pe_windows PRIVATE KX_TEST_OEP_PLUGIN="$<TARGET_FILE:test_genoep>")
endif()
