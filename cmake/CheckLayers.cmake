# Stops the build when a source includes a header of a layer above its own:
#
#   core  <-  data, platform/os, platform/streams  <-  platform  <-  controls  <-  ui, cli
#
# (cli stands beside the window: it uses core, data and the Qt-free
# platform/os and platform/streams only).
# Run as a script before anything is compiled:
#   cmake -DKX_SOURCE_DIR=<tree> -P CheckLayers.cmake
# or on one file as if it belonged to a layer (the test of this check):
#   cmake -DKX_SOURCE_DIR=<tree> -DKX_CHECK_FILE=<file> -DKX_CHECK_AS=core -P CheckLayers.cmake

# What each layer may not include: folders, and "qt" for Qt's headers.
set(kx_forbidden_core     "platform/;data/;controls/;ui/;cli/;qt")
set(kx_forbidden_data     "platform/;controls/;ui/;cli/;qt")
set(kx_forbidden_os       "platform/-os;controls/;ui/;cli/;qt")
set(kx_forbidden_platform "controls/;ui/;cli/")
set(kx_forbidden_controls "ui/;cli/")
set(kx_forbidden_ui       "cli/")
set(kx_forbidden_cli      "platform/-os;controls/;ui/;qt")

set(kx_problems "")
function(kx_check_file file layer)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    foreach(rule IN LISTS kx_forbidden_${layer})
      set(bad FALSE)
      if(rule STREQUAL "qt")
        if(line MATCHES "<Q[A-Za-z]+>")
          set(bad TRUE)
        endif()
      elseif(rule STREQUAL "platform/-os")
        if(line MATCHES "\"platform/" AND NOT line MATCHES "\"platform/(os|streams)/")
          set(bad TRUE)
        endif()
      elseif(line MATCHES "\"${rule}")
        set(bad TRUE)
      endif()
      if(bad)
        string(STRIP "${line}" line)
        set(kx_problems "${kx_problems}  ${file} (${layer}): ${line}\n" PARENT_SCOPE)
      endif()
    endforeach()
  endforeach()
endfunction()

if(KX_CHECK_FILE)
  kx_check_file(${KX_CHECK_FILE} ${KX_CHECK_AS})
else()
  foreach(pair "core;core" "data;data" "platform/os;os" "platform/streams;os" "platform;platform" "controls;controls" "ui;ui" "cli;cli")
    list(GET pair 0 folder)
    list(GET pair 1 layer)
    file(GLOB files ${KX_SOURCE_DIR}/${folder}/*.h ${KX_SOURCE_DIR}/${folder}/*.cpp)
    foreach(f IN LISTS files)
      kx_check_file(${f} ${layer})
    endforeach()
  endforeach()
endif()

if(NOT kx_problems STREQUAL "")
  message(FATAL_ERROR "A layer includes a header of a layer above it:\n${kx_problems}")
endif()
