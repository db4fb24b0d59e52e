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

set(CMAKE_FIND_ROOT_PATH /usr/riscv64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TESK_QEMU_RISCV64 qemu-riscv64)
if(TESK_QEMU_RISCV64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESK_QEMU_RISCV64} -L /usr/riscv64-linux-gnu)
endif()
