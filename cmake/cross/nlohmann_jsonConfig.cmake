# nlohmann-json for a cross build: the host's header-only package, seen
# through a folder that holds nothing but its headers (adding the host's
# /usr/include itself would hide the target system's C library headers).
if(NOT TARGET nlohmann_json::nlohmann_json)
  set(_kx_json_dir ${CMAKE_BINARY_DIR}/cross-include)
  file(MAKE_DIRECTORY ${_kx_json_dir})
  if(NOT EXISTS ${_kx_json_dir}/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${_kx_json_dir}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_kx_json_dir})
endif()
set(nlohmann_json_FOUND TRUE)
