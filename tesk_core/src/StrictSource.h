// Included first by each library source whose results depend on the options it is compiled with
// (Trig.cpp, Matrix4f.cpp, KernelsAvx.cpp; the others compute no floating point): a studio that
// compiles these sources into its engine with fast-math options gets this message instead of
// other bits (the sine misrounds about 2.5 billion of the 2^32 floats under -ffast-math). The
// library's own build compiles them with -ffp-contract=off -fno-fast-math (cl: /fp:precise).
//
// Every fast-math option that g++, clang or cl shows by a macro stops the unit here. Options that
// show in none pass unseen, and only the build's own options protect these sources from them:
// -ffp-contract=fast (g++'s default in its GNU modes, -std=gnu++17, where the target has fused
// multiply-add: x86-64-v3, ARM64, RISC-V 64), clang's -fassociative-math, -freciprocal-math and
// -fno-signed-zeros alone, and clang's -ffast-math with -fno-finite-math-only on x86 (on ARM64
// __ARM_FP_FAST shows it). -fno-math-errno and -fno-trapping-math change no result here.
#pragma once

#if defined( __FAST_MATH__ ) || defined( __ARM_FP_FAST ) || defined( _M_FP_FAST )
#error                                                                                                                 \
    "tesk_core: build the library's sources without fast-math options, here -ffast-math (cl: /fp:fast): add -fno-fast-math -ffp-contract=off after the others (cl: /fp:precise), as the library's CMake project does"
#elif defined( __FINITE_MATH_ONLY__ ) && __FINITE_MATH_ONLY__
#error                                                                                                                 \
    "tesk_core: build the library's sources without fast-math options, here -ffinite-math-only (of -ffast-math): add -fno-fast-math -ffp-contract=off after the others, as the library's CMake project does"
#elif defined( __ASSOCIATIVE_MATH__ )
#error                                                                                                                 \
    "tesk_core: build the library's sources without fast-math options, here -fassociative-math (of -ffast-math and -funsafe-math-optimizations): add -fno-fast-math -ffp-contract=off after the others, as the library's CMake project does"
#elif defined( __RECIPROCAL_MATH__ )
#error                                                                                                                 \
    "tesk_core: build the library's sources without fast-math options, here -freciprocal-math (of -ffast-math and -funsafe-math-optimizations): add -fno-fast-math -ffp-contract=off after the others, as the library's CMake project does"
#elif defined( __NO_SIGNED_ZEROS__ )
#error                                                                                                                 \
    "tesk_core: build the library's sources without fast-math options, here -fno-signed-zeros (of -ffast-math and -funsafe-math-optimizations): add -fno-fast-math -ffp-contract=off after the others, as the library's CMake project does"
#elif defined( _M_FP_CONTRACT )
#error                                                                                                                 \
    "tesk_core: build the library's sources without /fp:contract: use /fp:precise alone, as the library's CMake project does"
#endif
