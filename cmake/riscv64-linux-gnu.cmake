# Cross-build for RISC-V 64 Linux with Debian's riscv64-linux-gnu g++ and run the programs under
# qemu-user (no binfmt_misc here: each program is started through qemu-riscv64). Neither SSE2
# nor NEON: the library's kernels are the scalar forms.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)

find_program(TESK_RISCV64_CXX riscv64-linux-gnu-g++)
if(NOT TESK_RISCV64_CXX)
    message(FATAL_ERROR "riscv64-linux-gnu-g++ not found: install the Debian package g++-riscv64-linux-gnu "
        "(scripts/setup.sh does)")
endif()
set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${TESK_RISCV64_CXX})

include(${CMAKE_CURRENT_LIST_DIR}/TeskCrossLinux.cmake)
tesk_cross_linux(riscv64-linux-gnu qemu-riscv64)
