# cmake --install puts the programs, the launcher and the icon in place.
if(KESTRIX_BUILD_GUI)
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} "-DPREFIX=${CMAKE_BINARY_DIR}/install check"
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckInstall.cmake)
endif()

# The software-centre metadata and the launcher pass their validators.
find_program(KX_APPSTREAMCLI appstreamcli)
find_program(KX_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(KX_APPSTREAMCLI)
  add_test(NAME appstream_metadata
           COMMAND ${KX_APPSTREAMCLI} validate --no-net ${CMAKE_SOURCE_DIR}/data/com.quorvane.Kestrix.metainfo.xml)
endif()
if(KX_DESKTOP_FILE_VALIDATE)
  # desktop-file-validate reports problems on standard output, with status 0
  # for hints: any line it prints fails the test.
  add_test(NAME desktop_entry COMMAND ${KX_DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/data/kestrix.desktop)
  set_tests_properties(desktop_entry PROPERTIES FAIL_REGULAR_EXPRESSION ".")
endif()
