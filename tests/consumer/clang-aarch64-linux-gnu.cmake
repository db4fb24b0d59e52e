# A game's ARM64 Linux build with clang++ (Debian's aarch64-linux-gnu libraries and headers, from
# g++-aarch64-linux-gnu); its programs run under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TESK_QEMU_AARCH64 qemu-aarch64)
if(TESK_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESK_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
