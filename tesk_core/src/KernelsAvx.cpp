// AVX kernels of the out-of-line 4x4 operations, no FMA, the bits of the scalar forms: 256-bit
// registers where they pay, the SSE2 kernels VEX-encoded (three-operand, no register copies)
// elsewhere. Each function carries the avx target itself rather than the unit being built
// with -mavx: inline functions that a unit built for AVX emits may be kept by the linker for
// every caller, CPUs without AVX included.
#include "tesk_core/impl/Avx.h"

#if defined( TESK_HAVE_AVX_KERNELS )

#include "tesk_core/Matrix4f.h"
#include "tesk_core/impl/Sse2.h"

#include <immintrin.h>

#if defined( _MSC_VER ) && !defined( __clang__ )
#include <intrin.h>
#define TESK_AVX_TARGET
#define TESK_AVX_TARGET_FLATTEN
#else
#define TESK_AVX_TARGET __attribute__( ( target( "avx" ) ) )
// The SSE2 kernel inlined whole, so that all of it is VEX-encoded.
#define TESK_AVX_TARGET_FLATTEN __attribute__( ( target( "avx" ), flatten ) )
#endif

namespace tesk::avx
{

bool Supported() noexcept
{
#if defined( _MSC_VER ) && !defined( __clang__ )
    int Registers[4];
    __cpuid( Registers, 1 );
    const bool CpuHasAvx = ( Registers[2] & ( 1 << 28 ) ) != 0;
    const bool OsSavesYmm = ( Registers[2] & ( 1 << 27 ) ) != 0 && ( _xgetbv( 0 ) & 6 ) == 6;
    return CpuHasAvx && OsSavesYmm;
#else
    // Checks the operating system's support (XGETBV) too.
    __builtin_cpu_init();
    return __builtin_cpu_supports( "avx" ) != 0;
#endif
}

// Two columns of A * B in one register: lane r of half h is column 2 * Pair + h of the result.
// A's columns are broadcast to both halves; B's elements are splatted within each half.
TESK_AVX_TARGET void Multiply4x4( const float* A, const float* B, float* Result ) noexcept
{
    const __m256 A0 = _mm256_broadcast_ps( reinterpret_cast<const __m128*>( A ) );
    const __m256 A1 = _mm256_broadcast_ps( reinterpret_cast<const __m128*>( A + 4 ) );
    const __m256 A2 = _mm256_broadcast_ps( reinterpret_cast<const __m128*>( A + 8 ) );
    const __m256 A3 = _mm256_broadcast_ps( reinterpret_cast<const __m128*>( A + 12 ) );
    for ( int Pair = 0; Pair < 2; ++Pair )
    {
        const __m256 B01 = _mm256_loadu_ps( B + 8 * Pair );
        __m256 R = _mm256_mul_ps( A0, _mm256_permute_ps( B01, 0x00 ) );
        R = _mm256_add_ps( R, _mm256_mul_ps( A1, _mm256_permute_ps( B01, 0x55 ) ) );
        R = _mm256_add_ps( R, _mm256_mul_ps( A2, _mm256_permute_ps( B01, 0xAA ) ) );
        R = _mm256_add_ps( R, _mm256_mul_ps( A3, _mm256_permute_ps( B01, 0xFF ) ) );
        _mm256_storeu_ps( Result + 8 * Pair, R );
    }
}

TESK_AVX_TARGET void Multiply4x4Scalar( const float* M, float S, float* Result ) noexcept
{
    const __m256 Scale = _mm256_set1_ps( S );
    _mm256_storeu_ps( Result, _mm256_mul_ps( _mm256_loadu_ps( M ), Scale ) );
    _mm256_storeu_ps( Result + 8, _mm256_mul_ps( _mm256_loadu_ps( M + 8 ), Scale ) );
}

TESK_AVX_TARGET_FLATTEN float Determinant4x4( const float* M ) noexcept
{
    return sse2::Determinant4x4( M );
}

// The SSE2 kernel, VEX-encoded. Four doubles per register did not pay here: with the cofactors'
// operands gathered by 128-bit permutes the 256-bit form measured the same time (and llvm-mca
// gives it the longer throughput bound on Zen 3 and Ice Lake), so the simpler form stays.
TESK_AVX_TARGET_FLATTEN void Inverse4x4( const float* M, float* Result ) noexcept
{
    sse2::Inverse4x4( M, Result );
}

// |A[i] - B[i]| <= Tolerance for all sixteen elements; a NaN difference fails (ordered
// comparison). The result of the element-by-element scan, found without branches.
TESK_AVX_TARGET bool AlmostEqual4x4( const float* A, const float* B, float Tolerance ) noexcept
{
    const __m256 Abs = _mm256_castsi256_ps( _mm256_set1_epi32( 0x7FFFFFFF ) );
    const __m256 Limit = _mm256_set1_ps( Tolerance );
    const __m256 Pass0 = _mm256_cmp_ps(
        _mm256_and_ps( _mm256_sub_ps( _mm256_loadu_ps( A ), _mm256_loadu_ps( B ) ), Abs ), Limit, _CMP_LE_OQ );
    const __m256 Pass1 = _mm256_cmp_ps(
        _mm256_and_ps( _mm256_sub_ps( _mm256_loadu_ps( A + 8 ), _mm256_loadu_ps( B + 8 ) ), Abs ), Limit, _CMP_LE_OQ );
    return _mm256_movemask_ps( _mm256_and_ps( Pass0, Pass1 ) ) == 0xFF;
}

TESK_AVX_TARGET_FLATTEN CMatrix4f Product( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    CMatrix4f Result;
    Multiply4x4( A.m, B.m, Result.m );
    return Result;
}

TESK_AVX_TARGET_FLATTEN CMatrix4f ScalarProduct( const CMatrix4f& M, float S ) noexcept
{
    CMatrix4f Result;
    Multiply4x4Scalar( M.m, S, Result.m );
    return Result;
}

TESK_AVX_TARGET_FLATTEN float Determinant( const CMatrix4f& M ) noexcept
{
    return Determinant4x4( M.m );
}

TESK_AVX_TARGET_FLATTEN CMatrix4f Inverse( const CMatrix4f& M ) noexcept
{
    CMatrix4f Result;
    Inverse4x4( M.m, Result.m );
    return Result;
}

TESK_AVX_TARGET_FLATTEN bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return AlmostEqual4x4( A.m, B.m, tesk::AlmostEqualTolerance );
}

} // namespace tesk::avx

#endif
