# The Debian packages, packed from this build through debian/ (no second
# build), unpacked and run (tests/package/check_deb.sh).
find_program(KX_DPKG_DEB dpkg-deb)
find_program(KX_DH dh)
if(KX_DPKG_DEB AND KX_DH AND TARGET kestrix AND TARGET kestrix-cli AND TARGET kestrix_python
   AND TARGET GenOEP AND TARGET kestrix-cli-completions)
  add_test(NAME debian_package
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/check_deb.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
                   ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/everyday/png-1.png)
  set_tests_properties(debian_package PROPERTIES TIMEOUT 600 ENVIRONMENT "TZ=Europe/Berlin")
endif()
