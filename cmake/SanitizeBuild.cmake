# Configures and builds the sanitizer build: SOURCE into BINARY with GENERATOR
# (and the compiler LAUNCHER, if any), targets TARGETS (comma-separated).
set(flags "-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined")
set(args -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Sanitize
    "-DCMAKE_CXX_FLAGS_SANITIZE=${flags}" "-DCMAKE_C_FLAGS_SANITIZE=${flags}"
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE=-fsanitize=address,undefined
    -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE=-fsanitize=address,undefined
    -DKESTRIX_BUILD_GUI=OFF -DKESTRIX_BUILD_BENCH=OFF -DKESTRIX_SANITIZED=ON)
if(LAUNCHER)
  list(APPEND args -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${args} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Configuring the sanitizer build failed")
endif()
string(REPLACE "," ";" targets "${TARGETS}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target ${targets} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Building the sanitizer build failed")
endif()
