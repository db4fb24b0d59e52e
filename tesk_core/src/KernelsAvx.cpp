// AVX kernels of the out-of-line 4x4 operations: 256-bit registers, no FMA, the bits of the
// scalar forms. Each function carries the avx target itself rather than the unit being built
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

namespace
{
// (Lo, Hi) as one register.
TESK_AVX_TARGET inline __m256d Join( __m128d Lo, __m128d Hi ) noexcept
{
    return _mm256_insertf128_pd( _mm256_castpd128_pd256( Lo ), Hi, 1 );
}

TESK_AVX_TARGET inline __m128d Low( __m256d V ) noexcept
{
    return _mm256_castpd256_pd128( V );
}

TESK_AVX_TARGET inline __m128d High( __m256d V ) noexcept
{
    return _mm256_extractf128_pd( V, 1 );
}

// Column c of the adjugate, rounded to float, from (adj[4c], adj[4c + 2], adj[4c + 1],
// adj[4c + 3]) = (X P - Y Q) + Z R in double; a cofactor with a subtracted last term gets its
// Z negated, since a - b c and a + (-b) c are the same bits.
TESK_AVX_TARGET inline __m128 Column( __m256d X, __m256d P, __m256d Y, __m256d Q, __m256d Z, __m256d R ) noexcept
{
    const __m256d Cofactors =
        _mm256_add_pd( _mm256_sub_pd( _mm256_mul_pd( X, P ), _mm256_mul_pd( Y, Q ) ), _mm256_mul_pd( Z, R ) );
    const __m128 Floats = _mm256_cvtpd_ps( Cofactors );
    return _mm_castsi128_ps( _mm_shuffle_epi32( _mm_castps_si128( Floats ), _MM_SHUFFLE( 3, 1, 2, 0 ) ) );
}

TESK_AVX_TARGET inline __m128d Negated( __m128d V ) noexcept
{
    return _mm_xor_pd( V, _mm_set1_pd( -0.0 ) );
}
} // namespace

// The inverse of the SSE2 kernel with four doubles per register: Xr = (m[r], m[8 + r]) and
// Yr = (m[4 + r], m[12 + r]) come in pairs from one conversion, the minors (bK, aK) two at a
// time, and each column of the adjugate from one register of four cofactors.
TESK_AVX_TARGET void Inverse4x4( const float* M, float* Result ) noexcept
{
    const __m128 C0 = _mm_loadu_ps( M );
    const __m128 C1 = _mm_loadu_ps( M + 4 );
    const __m128 C2 = _mm_loadu_ps( M + 8 );
    const __m128 C3 = _mm_loadu_ps( M + 12 );
    const __m256d X01 = _mm256_cvtps_pd( _mm_unpacklo_ps( C0, C2 ) ); // X0 | X1
    const __m256d X23 = _mm256_cvtps_pd( _mm_unpackhi_ps( C0, C2 ) ); // X2 | X3
    const __m256d Y01 = _mm256_cvtps_pd( _mm_unpacklo_ps( C1, C3 ) );
    const __m256d Y23 = _mm256_cvtps_pd( _mm_unpackhi_ps( C1, C3 ) );
    const __m256d Y32 = _mm256_permute2f128_pd( Y23, Y23, 0x01 );
    const __m256d X32 = _mm256_permute2f128_pd( X23, X23, 0x01 );

    // Minors of the row pairs (0,1) | (2,3), (0,2) | (1,3), (0,3) | (1,2), as Xi Yj - Xj Yi,
    // each pair then swapped to (bK, aK).
    const __m256d X02 = _mm256_permute2f128_pd( X01, X23, 0x20 );
    const __m256d X13 = _mm256_permute2f128_pd( X01, X23, 0x31 );
    const __m256d Y02 = _mm256_permute2f128_pd( Y01, Y23, 0x20 );
    const __m256d Y13 = _mm256_permute2f128_pd( Y01, Y23, 0x31 );
    const __m256d N05 = _mm256_permute_pd( _mm256_sub_pd( _mm256_mul_pd( X02, Y13 ), _mm256_mul_pd( X13, Y02 ) ), 0x5 );
    const __m256d N14 = _mm256_permute_pd( _mm256_sub_pd( _mm256_mul_pd( X01, Y23 ), _mm256_mul_pd( X23, Y01 ) ), 0x5 );
    const __m256d N23 = _mm256_permute_pd( _mm256_sub_pd( _mm256_mul_pd( X01, Y32 ), _mm256_mul_pd( X32, Y01 ) ), 0x5 );

    const __m128d X0 = Low( X01 ), X1 = High( X01 ), X2 = Low( X23 ), X3 = High( X23 );
    const __m128d Y0 = Low( Y01 ), Y1 = High( Y01 ), Y2 = Low( Y23 ), Y3 = High( Y23 );
    const __m128d N0 = Low( N05 ), N5 = High( N05 ), N1 = Low( N14 ), N4 = High( N14 );
    const __m128d N2 = Low( N23 ), N3 = High( N23 );

    // As the SSE2 kernel's pairs: column 0 from (Y1 N5 - Y2 N4) + Y3 N3 and (X2 N4 - X1 N5) - X3 N3,
    // and so on.
    const __m128 A0 = Column( Join( Y1, X2 ), Join( N5, N4 ), Join( Y2, X1 ), Join( N4, N5 ), Join( Y3, Negated( X3 ) ),
                              Join( N3, N3 ) );
    const __m128 A1 = Column( Join( Y2, X0 ), Join( N2, N5 ), Join( Y0, X2 ), Join( N5, N2 ), Join( Negated( Y3 ), X3 ),
                              Join( N1, N1 ) );
    const __m128 A2 = Column( Join( Y0, X1 ), Join( N4, N2 ), Join( Y1, X0 ), Join( N2, N4 ), Join( Y3, Negated( X3 ) ),
                              Join( N0, N0 ) );
    const __m128 A3 = Column( Join( Y1, X0 ), Join( N1, N3 ), Join( Y0, X1 ), Join( N3, N1 ), Join( Negated( Y2 ), X2 ),
                              Join( N0, N0 ) );

    // det = m0 adj[0] + m1 adj[4] + m2 adj[8] + m3 adj[12], left to right, in float, lane 0.
    __m128 Det = _mm_mul_ss( C0, A0 );
    Det = _mm_add_ss( Det, _mm_mul_ss( sse2::Splat<1>( C0 ), A1 ) );
    Det = _mm_add_ss( Det, _mm_mul_ss( sse2::Splat<2>( C0 ), A2 ) );
    Det = _mm_add_ss( Det, _mm_mul_ss( sse2::Splat<3>( C0 ), A3 ) );
    const __m256 Reciprocal = _mm256_set1_ps( _mm_cvtss_f32( _mm_div_ss( _mm_set_ss( 1.0f ), Det ) ) );
    _mm256_storeu_ps( Result, _mm256_mul_ps( _mm256_set_m128( A1, A0 ), Reciprocal ) );
    _mm256_storeu_ps( Result + 8, _mm256_mul_ps( _mm256_set_m128( A3, A2 ), Reciprocal ) );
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
