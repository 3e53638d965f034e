# cmake --install puts the programs, the launcher and the icon in place.
if(KESTRIX_BUILD_GUI)
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} "-DPREFIX=${CMAKE_BINARY_DIR}/install check"
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckInstall.cmake)
endif()
