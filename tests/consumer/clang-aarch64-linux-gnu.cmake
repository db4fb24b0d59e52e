# A game's ARM64 Linux build with clang++ (Debian's aarch64-linux-gnu libraries and headers, from
# g++-aarch64-linux-gnu); its programs run under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TeskCrossLinux.cmake)
tesk_cross_linux(aarch64-linux-gnu qemu-aarch64)
