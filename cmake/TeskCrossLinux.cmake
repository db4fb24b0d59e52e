# What the cross-build toolchain files for Linux targets share: Debian's libraries and headers
# for the target triple, and the target's qemu-user to run its programs (no binfmt_misc here:
# each program is started through the emulator). Without qemu the build still configures and
# leaves the tests out.
include(${CMAKE_CURRENT_LIST_DIR}/TeskCrossPrefixes.cmake)

macro(tesk_cross_linux triple qemu)
    set(CMAKE_FIND_ROOT_PATH /usr/${triple})
    tesk_cross_prefixes()
    set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
    set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

    find_program(TESK_TARGET_QEMU ${qemu})
    if(TESK_TARGET_QEMU)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${TESK_TARGET_QEMU} -L /usr/${triple})
    endif()
endmacro()
