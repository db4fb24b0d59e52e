#include "tesk_core/Matrix4f.h"

#include "tesk_core/impl/Avx.h"

#if defined( _MSC_VER ) && !defined( __clang__ )
#define TESK_FLATTEN
#else
// The kernel inlined, so that the result is written in place, without the zero fill first.
#define TESK_FLATTEN __attribute__( ( flatten, always_inline ) )
#endif

namespace
{

using tesk::CMatrix4f;

// The operations on the kernels the unit is built for (SSE2 on x86-64, NEON on ARM64).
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

TESK_FLATTEN inline float BaselineDeterminant( const CMatrix4f& M ) noexcept
{
    return tesk::kernels::Determinant4x4( M.m );
}

TESK_FLATTEN inline CMatrix4f BaselineInverse( const CMatrix4f& M ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Inverse4x4( M.m, Result.m );
    return Result;
}

TESK_FLATTEN inline bool BaselineAlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return tesk::kernels::AlmostEqual4x4( A.m, B.m, tesk::AlmostEqualTolerance );
}

#if defined( TESK_HAVE_AVX_KERNELS ) && TESK_RUNTIME_DISPATCH
// Whether the out-of-line operations take the AVX kernels. It starts false, so that a call
// made before the selection below (from another unit's static initialiser) is served by the
// baseline; every path gives the same bits, so the switch changes speed only. A branch and a
// direct call cost less than a call through a pointer.
bool gUseAvx = false;

// Chosen once, while the program starts: AVX where the CPU and the system have it.
const bool gAvxSelected = [] { return gUseAvx = tesk::avx::Supported(); }();

#define TESK_DISPATCH( Call )                                                                                          \
    if ( gUseAvx )                                                                                                     \
    {                                                                                                                  \
        return tesk::avx::Call;                                                                                        \
    }
#else
#define TESK_DISPATCH( Call )
#endif

} // namespace

namespace tesk
{

CMatrix4f operator*( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    TESK_DISPATCH( Product( A, B ) )
    return BaselineProduct( A, B );
}

CMatrix4f operator*( const CMatrix4f& M, float S ) noexcept
{
    TESK_DISPATCH( ScalarProduct( M, S ) )
    return BaselineScalarProduct( M, S );
}

float CalcDeterminant( const CMatrix4f& M ) noexcept
{
    TESK_DISPATCH( Determinant( M ) )
    return BaselineDeterminant( M );
}

CMatrix4f CalcInverse( const CMatrix4f& M ) noexcept
{
    TESK_DISPATCH( Inverse( M ) )
    return BaselineInverse( M );
}

bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    TESK_DISPATCH( AlmostEqual( A, B ) )
    return BaselineAlmostEqual( A, B );
}

const char* GetKernelName() noexcept
{
#if defined( TESK_HAVE_AVX_KERNELS ) && TESK_RUNTIME_DISPATCH
    if ( gUseAvx )
    {
        return "avx";
    }
#endif
#if defined( TESK_KERNELS_SSE2 )
    return "sse2";
#elif defined( TESK_KERNELS_NEON )
    return "neon";
#else
    return "scalar";
#endif
}

} // namespace tesk
