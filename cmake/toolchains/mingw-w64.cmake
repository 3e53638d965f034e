# Cross-compiling for Windows with Debian's mingw-w64 (posix thread model, so
# std::thread works). x86_64 by default; -DKX_MINGW_ARCH=i686 builds 32-bit
# programs (needs g++-mingw-w64-i686).
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake -DKESTRIX_BUILD_GUI=OFF
set(CMAKE_SYSTEM_NAME Windows)
if(NOT KX_MINGW_ARCH)
  set(KX_MINGW_ARCH x86_64)
endif()
# The toolchain file is read again for every try-compile; hand the choice on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KX_MINGW_ARCH)
set(CMAKE_SYSTEM_PROCESSOR ${KX_MINGW_ARCH})
set(KX_MINGW_TRIPLE ${KX_MINGW_ARCH}-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${KX_MINGW_TRIPLE}-gcc-posix ${KX_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KX_MINGW_TRIPLE}-g++-posix ${KX_MINGW_TRIPLE}-g++ REQUIRED)
set(CMAKE_ASM_COMPILER ${CMAKE_C_COMPILER})
find_program(CMAKE_RC_COMPILER NAMES ${KX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that run without the compiler's DLLs beside them: the C++ runtime,
# libgcc and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Header-only packages of the host that the target can use as they are.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/../cross CACHE PATH "")
