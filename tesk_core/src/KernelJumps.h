// Whether the out-of-line operations that return a matrix are jumps to the chosen kernels
// (KernelJumps.cpp) rather than functions that call them: g++ and clang on ELF and on Windows,
// when the kernels are chosen at run time.
#pragma once

#include "tesk_core/impl/Avx.h"

#if defined( TESK_HAVE_AVX_KERNELS ) && TESK_RUNTIME_DISPATCH && defined( __GNUC__ ) &&                                \
    ( defined( __ELF__ ) || defined( _WIN32 ) )
#define TESK_JUMP_TO_KERNELS 1
#endif
