# Cross-build for ARM64 Linux with Debian's aarch64-linux-gnu g++ and run the programs under
# qemu-user (no binfmt_misc here: each program is started through qemu-aarch64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(TESK_AARCH64_CXX aarch64-linux-gnu-g++)
if(NOT TESK_AARCH64_CXX)
    message(FATAL_ERROR "aarch64-linux-gnu-g++ not found: install the Debian package g++-aarch64-linux-gnu "
        "(scripts/setup.sh does)")
endif()
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${TESK_AARCH64_CXX})

include(${CMAKE_CURRENT_LIST_DIR}/TeskCrossLinux.cmake)
tesk_cross_linux(aarch64-linux-gnu qemu-aarch64)
