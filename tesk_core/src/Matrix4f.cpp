// The out-of-line 4x4 operations and the batch forms, the baseline kernels behind them, and the
// one place that chooses between the baseline and the AVX kernels.
// First: a build with fast-math options stops here, before anything else is compiled.
#include "StrictSource.h"

#include "tesk_core/Matrix4f.h"

#include "BatchLoops.h"
#include "BatchOverlap.h"
#include "KernelJumps.h"
#include "tesk_core/Batch.h"
#include "tesk_core/impl/Avx.h"
#include "tesk_core/impl/KernelSets.h"

#if defined( _MSC_VER ) && !defined( __clang__ )
#define TESK_FLATTEN
#else
// The kernel inlined, so that the result is written in place, without the zero fill first.
#define TESK_FLATTEN __attribute__( ( flatten, always_inline ) )
#endif

namespace
{

using tesk::CMatrix4f;
using tesk::CVector4f;

// ---- The baseline: the kernels the unit is built for (SSE2 on x86-64, NEON on ARM64, SIMD128) ----

TESK_FLATTEN inline CMatrix4f BaselineProduct( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Multiply4x4( A.m, B.m, Result.m );
    return Result;
}

TESK_FLATTEN inline CMatrix4f BaselineScalarProduct( const CMatrix4f& M, float S ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Multiply4x4Scalar( M.m, S, Result.m );
    return Result;
}

TESK_FLATTEN inline CMatrix4f BaselineInverse( const CMatrix4f& M ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Inverse4x4( M.m, Result.m );
    return Result;
}

TESK_FLATTEN inline float BaselineDeterminant( const CMatrix4f& M ) noexcept
{
    return tesk::kernels::Determinant4x4( M.m );
}

TESK_FLATTEN inline bool BaselineAlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return tesk::kernels::AlmostEqual4x4( A.m, B.m, tesk::AlmostEqualTolerance );
}

// The batch forms one element at a time (BatchLoops.h). On SSE2 and NEON the operands' copies
// stay in registers.
TESK_FLATTEN inline void BaselineMultiplyArrays( const CMatrix4f* A, const CMatrix4f* B, CMatrix4f* Out,
                                                 std::size_t Count ) noexcept
{
    tesk::batch::MultiplyArrays<tesk::kernels::Multiply4x4>( A, B, Out, Count );
}

TESK_FLATTEN inline void BaselineMultiplyByMatrix( const CMatrix4f& M, const CMatrix4f* B, CMatrix4f* Out,
                                                   std::size_t Count ) noexcept
{
    tesk::batch::ByMatrix<tesk::kernels::Multiply4x4>( M, B, Out, Count );
}

TESK_FLATTEN inline void BaselineTransform( const CMatrix4f& M, const CVector4f* V, CVector4f* Out,
                                            std::size_t Count ) noexcept
{
    tesk::batch::ByMatrix<tesk::kernels::Multiply4x4Vector>( M, V, Out, Count );
}

TESK_FLATTEN inline void BaselineInvert( const CMatrix4f* M, CMatrix4f* Out, std::size_t Count ) noexcept
{
    tesk::batch::InvertArray<tesk::kernels::Inverse4x4>( M, Out, Count );
}

#if defined( TESK_KERNELS_SSE2 )
#define TESK_BASELINE_NAME "sse2"
#elif defined( TESK_KERNELS_NEON )
#define TESK_BASELINE_NAME "neon"
#elif defined( TESK_KERNELS_SIMD128 )
#define TESK_BASELINE_NAME "simd128"
#else
#define TESK_BASELINE_NAME "scalar"
#endif

constexpr tesk::SKernelSet BaselineKernels = {
    TESK_BASELINE_NAME,  BaselineProduct,        BaselineScalarProduct,    BaselineInverse,   BaselineDeterminant,
    BaselineAlmostEqual, BaselineMultiplyArrays, BaselineMultiplyByMatrix, BaselineTransform, BaselineInvert,
};

// ---- The choice -------------------------------------------------------------------------------

#if defined( TESK_HAVE_AVX_KERNELS ) && TESK_RUNTIME_DISPATCH

#if defined( TESK_JUMP_TO_KERNELS )
// The three operations that return a matrix are jumps to their kernels (KernelJumps.cpp), which
// name the chosen set by its assembler name. It has external linkage, so that link-time
// optimisation keeps that name; hidden on ELF, so that the jumps reach it without the GOT.
#if defined( __ELF__ )
#define TESK_KERNEL_SET_DEFINITION __attribute__( ( used, visibility( "hidden" ) ) )
#else
#define TESK_KERNEL_SET_DEFINITION __attribute__( ( used ) )
#endif
#define TESK_KERNEL_SET_NAME asm( "tesk_core_kernels" )
#else
#define TESK_KERNEL_SET_DEFINITION
#define TESK_KERNEL_SET_NAME
#endif

} // namespace

namespace tesk::detail
{
// The set that every out-of-line operation and batch form runs on. It starts as the baseline, so
// that a call made before the choice below (from another unit's static initialiser) is served,
// with the same bits; the choice changes speed only.
extern SKernelSet ChosenKernels TESK_KERNEL_SET_NAME;
TESK_KERNEL_SET_DEFINITION SKernelSet ChosenKernels = BaselineKernels;
} // namespace tesk::detail

namespace
{

using tesk::detail::ChosenKernels;

// The one place that chooses: the AVX kernels where the CPU and the system have AVX. The choice
// is made once, by whichever comes first: this unit's static initialiser or a GetKernelName()
// from another unit's, so that GetKernelName() gives one answer for the whole program.
// Operations called before it run on the baseline, with the same bits.
const tesk::SKernelSet& ChooseKernels() noexcept
{
    return tesk::avx::Supported() ? tesk::GetAvxKernelSet() : BaselineKernels;
}

bool MakeChoice() noexcept
{
    static const bool Made = ( ChosenKernels = ChooseKernels(), true );
    return Made;
}

const bool gKernelsChosen = MakeChoice();

const tesk::SKernelSet& Chosen() noexcept
{
    return ChosenKernels;
}

#else

constexpr const tesk::SKernelSet& Chosen() noexcept
{
    return BaselineKernels;
}

#endif

} // namespace

namespace tesk
{

#if !defined( TESK_JUMP_TO_KERNELS )
CMatrix4f operator*( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return Chosen().Product( A, B );
}

CMatrix4f operator*( const CMatrix4f& M, float S ) noexcept
{
    return Chosen().ScalarProduct( M, S );
}

CMatrix4f CalcInverse( const CMatrix4f& M ) noexcept
{
    return Chosen().Inverse( M );
}
#endif

// These return in registers: the compilers make each call a jump.
float CalcDeterminant( const CMatrix4f& M ) noexcept
{
    return Chosen().Determinant( M );
}

bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return Chosen().AlmostEqual( A, B );
}

void Multiply( const CMatrix4f* A, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept
{
    Chosen().MultiplyArrays( A, B, Out, Count );
}

void Multiply( const CMatrix4f& M, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept
{
    Chosen().MultiplyByMatrix( M, B, Out, Count );
}

void Transform( const CMatrix4f& M, const CVector4f* V, CVector4f* Out, std::size_t Count ) noexcept
{
    Chosen().Transform( M, V, Out, Count );
}

void Invert( const CMatrix4f* M, CMatrix4f* Out, std::size_t Count ) noexcept
{
    Chosen().Invert( M, Out, Count );
}

const char* GetKernelName() noexcept
{
#if defined( TESK_HAVE_AVX_KERNELS ) && TESK_RUNTIME_DISPATCH
    MakeChoice();
#endif
    return Chosen().Name;
}

const SKernelSet& GetBaselineKernelSet() noexcept
{
    return BaselineKernels;
}

} // namespace tesk
