#include "tesk_core/Matrix4f.h"

#include "tesk_core/impl/Avx.h"

#if defined( _MSC_VER ) && !defined( __clang__ )
#define TESK_FLATTEN
#else
// The kernel inlined, so that the result is written in place, without the zero fill first.
#define TESK_FLATTEN __attribute__( ( flatten ) )
#endif

namespace
{

// The operations on the kernels the unit is built for (SSE2 on x86-64, NEON on ARM64).
TESK_FLATTEN CMatrix4f BaselineProduct( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Multiply4x4( A.m, B.m, Result.m );
    return Result;
}

TESK_FLATTEN CMatrix4f BaselineScalarProduct( const CMatrix4f& M, float S ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Multiply4x4Scalar( M.m, S, Result.m );
    return Result;
}

TESK_FLATTEN float BaselineDeterminant( const CMatrix4f& M ) noexcept
{
    return tesk::kernels::Determinant4x4( M.m );
}

TESK_FLATTEN CMatrix4f BaselineInverse( const CMatrix4f& M ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Inverse4x4( M.m, Result.m );
    return Result;
}

TESK_FLATTEN bool BaselineAlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return tesk::kernels::AlmostEqual4x4( A.m, B.m, tesk::AlmostEqualTolerance );
}

// The kernels of the out-of-line operations. They start as the baseline ones, so that a call
// made before the selection below (from another unit's static initialiser) is served; every
// path gives the same bits, so the switch changes speed only.
struct SOperations
{
    CMatrix4f ( *Product )( const CMatrix4f&, const CMatrix4f& ) noexcept;
    CMatrix4f ( *ScalarProduct )( const CMatrix4f&, float ) noexcept;
    float ( *Determinant )( const CMatrix4f& ) noexcept;
    CMatrix4f ( *Inverse )( const CMatrix4f& ) noexcept;
    bool ( *AlmostEqual )( const CMatrix4f&, const CMatrix4f& ) noexcept;
};

SOperations gOperations = { BaselineProduct, BaselineScalarProduct, BaselineDeterminant, BaselineInverse,
                            BaselineAlmostEqual };

#if defined( TESK_HAVE_AVX_KERNELS ) && TESK_RUNTIME_DISPATCH
// Chosen once, while the program starts: AVX where the CPU and the system have it.
const bool gAvxSelected = []
{
    if ( !tesk::avx::Supported() )
    {
        return false;
    }
    gOperations = { tesk::avx::Product, tesk::avx::ScalarProduct, tesk::avx::Determinant, tesk::avx::Inverse,
                    tesk::avx::AlmostEqual };
    return true;
}();
#endif

} // namespace

CMatrix4f operator*( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return gOperations.Product( A, B );
}

CMatrix4f operator*( const CMatrix4f& M, float S ) noexcept
{
    return gOperations.ScalarProduct( M, S );
}

float CalcDeterminant( const CMatrix4f& M ) noexcept
{
    return gOperations.Determinant( M );
}

CMatrix4f CalcInverse( const CMatrix4f& M ) noexcept
{
    return gOperations.Inverse( M );
}

bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return gOperations.AlmostEqual( A, B );
}
