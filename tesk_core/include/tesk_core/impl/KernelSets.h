// The kernels behind the out-of-line 4x4 operations and the batch forms (tesk_core/Batch.h),
// one set per instruction set. While the program starts the library chooses one set for all of
// them (GetKernelName() names it), and each out-of-line operation then jumps to its kernel in
// that set. Every set gives the bits of the scalar forms. Declared here for the checks that hold
// each set to them; the AVX set on a CPU without AVX is an illegal instruction.
#pragma once

#include "tesk_core/impl/Config.h"

#include <cstddef>

namespace tesk
{

class CMatrix4f;
class CVector4f;

struct SKernelSet
{
    const char* Name;
    // The three that return a matrix come first: the jumps to them name their offsets.
    CMatrix4f ( *Product )( const CMatrix4f& A, const CMatrix4f& B ) noexcept;
    CMatrix4f ( *ScalarProduct )( const CMatrix4f& M, float S ) noexcept;
    CMatrix4f ( *Inverse )( const CMatrix4f& M ) noexcept;
    float ( *Determinant )( const CMatrix4f& M ) noexcept;
    bool ( *AlmostEqual )( const CMatrix4f& A, const CMatrix4f& B ) noexcept;
    void ( *MultiplyArrays )( const CMatrix4f* A, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept;
    void ( *MultiplyByMatrix )( const CMatrix4f& M, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept;
    void ( *Transform )( const CMatrix4f& M, const CVector4f* V, CVector4f* Out, std::size_t Count ) noexcept;
    void ( *Invert )( const CMatrix4f* M, CMatrix4f* Out, std::size_t Count ) noexcept;
};

// The kernels of the instruction set the library is built for: SSE2 on x86-64, NEON on ARM64,
// SIMD128 on WebAssembly built with -msimd128, the scalar forms elsewhere.
const SKernelSet& GetBaselineKernelSet() noexcept;

// The scalar forms behind the same operations and batch forms, built as the library builds its
// baseline set (tests/differential/scalar_kernel_set.cpp, linked by the checks alone): where the
// baseline is a vector set, the batch forms' element-by-element passes on the scalar forms are
// checked through this one.
const SKernelSet& GetScalarKernelSet() noexcept;

#if defined( TESK_KERNELS_SSE2 )
// The AVX kernels (no FMA), chosen where the CPU and the system have AVX.
const SKernelSet& GetAvxKernelSet() noexcept;
#endif

} // namespace tesk
