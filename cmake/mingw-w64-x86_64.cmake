# Cross-build 64-bit Windows console programs with MinGW-w64 (posix threads, for std::thread)
# and run them under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(TESK_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT TESK_MINGW_CXX)
    message(FATAL_ERROR "x86_64-w64-mingw32-g++-posix not found: install the Debian package "
        "g++-mingw-w64-x86-64-posix (scripts/setup.sh does)")
endif()
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESK_MINGW_CXX})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/TeskCrossPrefixes.cmake)
tesk_cross_prefixes()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: Wine cannot find libstdc++-6.dll and friends otherwise.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# A Wine prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
