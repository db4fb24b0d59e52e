// AVX kernels (without FMA) of the out-of-line 4x4 operations, defined in the library
// (src/KernelsAvx.cpp) and chosen at start-up when the CPU and the system support AVX
// (impl/KernelSets.h has them with the batch forms). They give the bits of the scalar forms
// (impl/Scalar.h), as the SSE2 kernels do. Declared here for the checks that compare them;
// calling one on a CPU without AVX is an illegal instruction.
#pragma once

#include "tesk_core/impl/Config.h"

#if defined( TESK_KERNELS_SSE2 )
#define TESK_HAVE_AVX_KERNELS 1

namespace tesk::avx
{

// Whether this CPU and its operating system run AVX code.
bool Supported() noexcept;

void Multiply4x4( const float* A, const float* B, float* Result ) noexcept;
void Multiply4x4Scalar( const float* M, float S, float* Result ) noexcept;
float Determinant4x4( const float* M ) noexcept;
void Inverse4x4( const float* M, float* Result ) noexcept;
bool AlmostEqual4x4( const float* A, const float* B, float Tolerance ) noexcept;

} // namespace tesk::avx
#endif
