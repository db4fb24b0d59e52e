// AVX kernels of the out-of-line 4x4 operations and the batch forms, no FMA, the bits of the
// scalar forms: 256-bit registers where they pay, the SSE2 kernels VEX-encoded (three-operand,
// no register copies) elsewhere. Each function carries the avx target itself rather than the
// unit being built with -mavx: inline functions that a unit built for AVX emits may be kept by
// the linker for every caller, CPUs without AVX included.
// First: a build with fast-math options stops here, before anything else is compiled.
#include "StrictSource.h"

#include "tesk_core/impl/Avx.h"

#if defined( TESK_HAVE_AVX_KERNELS )

#include "BatchOverlap.h"
#include "tesk_core/Matrix4f.h"
#include "tesk_core/impl/KernelSets.h"
#include "tesk_core/impl/Sse2.h"

#include <immintrin.h>

#if defined( _MSC_VER ) && !defined( __clang__ )
#include <intrin.h>
#define TESK_AVX_TARGET
#define TESK_AVX_INLINE __forceinline
#define TESK_AVX_TARGET_FLATTEN
#else
#define TESK_AVX_TARGET __attribute__( ( target( "avx" ) ) )
#define TESK_AVX_INLINE inline __attribute__( ( target( "avx" ), always_inline ) )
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

namespace
{

// ---- The 4x4 product: two result columns per register -------------------------------------------

// A's columns, each broadcast to both halves of a register.
struct SColumns
{
    __m256 C0;
    __m256 C1;
    __m256 C2;
    __m256 C3;
};

TESK_AVX_INLINE SColumns BroadcastColumns( const float* A ) noexcept
{
    return SColumns{ _mm256_broadcast_ps( reinterpret_cast<const __m128*>( A ) ),
                     _mm256_broadcast_ps( reinterpret_cast<const __m128*>( A + 4 ) ),
                     _mm256_broadcast_ps( reinterpret_cast<const __m128*>( A + 8 ) ),
                     _mm256_broadcast_ps( reinterpret_cast<const __m128*>( A + 12 ) ) };
}

// Half h of the result is A applied to half h of B, a column each: lane r is
// A[r] b.x + A[4 + r] b.y + A[8 + r] b.z + A[12 + r] b.w, added left to right. B's elements
// are splatted within each half.
TESK_AVX_INLINE __m256 Apply( const SColumns& A, __m256 B ) noexcept
{
    __m256 R = _mm256_mul_ps( A.C0, _mm256_permute_ps( B, 0x00 ) );
    R = _mm256_add_ps( R, _mm256_mul_ps( A.C1, _mm256_permute_ps( B, 0x55 ) ) );
    R = _mm256_add_ps( R, _mm256_mul_ps( A.C2, _mm256_permute_ps( B, 0xAA ) ) );
    return _mm256_add_ps( R, _mm256_mul_ps( A.C3, _mm256_permute_ps( B, 0xFF ) ) );
}

// Every operand is loaded before the result is stored, so that Result may be A or B.
TESK_AVX_INLINE void Product( const SColumns& A, const float* B, float* Result ) noexcept
{
    const __m256 B01 = _mm256_loadu_ps( B );
    const __m256 B23 = _mm256_loadu_ps( B + 8 );
    _mm256_storeu_ps( Result, Apply( A, B01 ) );
    _mm256_storeu_ps( Result + 8, Apply( A, B23 ) );
}

// ---- The inverse: one adjugate column per register, four doubles ------------------------------

// Per half, lane 0 from element I of A's half and lane 1 from element J of B's.
template <int I, int J>
TESK_AVX_INLINE __m256d Pick( __m256d A, __m256d B ) noexcept
{
    return _mm256_shuffle_pd( A, B, I | ( J << 1 ) | ( I << 2 ) | ( J << 3 ) );
}

// (x p - y q) + z r per lane, with the last step a subtraction in lanes 0 and 2 (addsub).
TESK_AVX_INLINE __m256d Cofactors( __m256d X, __m256d P, __m256d Y, __m256d Q, __m256d Z, __m256d R ) noexcept
{
    return _mm256_addsub_pd( _mm256_sub_pd( _mm256_mul_pd( X, P ), _mm256_mul_pd( Y, Q ) ), _mm256_mul_pd( Z, R ) );
}

// The minors (aK, aK', bK, bK') = Xi Yj - Xj Yi of two row pairs, with its halves swapped to
// (bK, bK', aK, aK'): the pairing the cofactors need.
TESK_AVX_INLINE __m256d SwappedMinors( __m256d Xi, __m256d Yj, __m256d Xj, __m256d Yi ) noexcept
{
    const __m256d Minors = _mm256_sub_pd( _mm256_mul_pd( Xi, Yj ), _mm256_mul_pd( Xj, Yi ) );
    return _mm256_permute2f128_pd( Minors, Minors, 0x01 );
}

} // namespace

// Two columns of A * B in one register: lane r of half h is column 2 * Pair + h of the result.
TESK_AVX_TARGET void Multiply4x4( const float* A, const float* B, float* Result ) noexcept
{
    Product( BroadcastColumns( A ), B, Result );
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

// The closed-form inverse of scalar::Inverse4x4 with each adjugate column in one register of
// four doubles: lanes 0-1 are rows 0-1 (elements of columns 0-1 against the minors bK of
// columns 2-3), lanes 2-3 rows 2-3 (columns 2-3 against aK), so that every operand is an
// in-lane selection from four conversions. Each lane is (x p - y q) +- z r in double, rounded to
// float once; a term subtracted in the scalar form is subtracted here (addsub), or added with
// its element negated where IEEE arithmetic makes the two the same bits. The determinant,
// reciprocal and scaling are float, as in the SSE2 kernel. All loads come before the stores.
TESK_AVX_TARGET void Inverse4x4( const float* M, float* Result ) noexcept
{
    const __m128 C0 = _mm_loadu_ps( M );
    const __m128 C1 = _mm_loadu_ps( M + 4 );
    const __m128 C2 = _mm_loadu_ps( M + 8 );
    const __m128 C3 = _mm_loadu_ps( M + 12 );
    // Grs = (m[r], m[s], m[8 + r], m[8 + s]), Hrs = (m[4 + r], m[4 + s], m[12 + r], m[12 + s]).
    const __m256d G01 = _mm256_cvtps_pd( _mm_shuffle_ps( C0, C2, _MM_SHUFFLE( 1, 0, 1, 0 ) ) );
    const __m256d G23 = _mm256_cvtps_pd( _mm_shuffle_ps( C0, C2, _MM_SHUFFLE( 3, 2, 3, 2 ) ) );
    const __m256d H01 = _mm256_cvtps_pd( _mm_shuffle_ps( C1, C3, _MM_SHUFFLE( 1, 0, 1, 0 ) ) );
    const __m256d H23 = _mm256_cvtps_pd( _mm_shuffle_ps( C1, C3, _MM_SHUFFLE( 3, 2, 3, 2 ) ) );

    // aK = m[i] m[4 + j] - m[j] m[4 + i] for the row pairs (0,1), (0,2), (0,3), (1,2), (1,3),
    // (2,3) of K = 0..5, and bK the same 8 elements further on.
    const __m256d N54 =
        SwappedMinors( Pick<0, 1>( G23, G01 ), _mm256_permute_pd( H23, 0xF ), _mm256_permute_pd( G23, 0xF ),
                       Pick<0, 1>( H23, H01 ) ); // (b5, b4, a5, a4): rows (2,3), (1,3)
    const __m256d N20 = SwappedMinors( _mm256_movedup_pd( G01 ), Pick<1, 1>( H23, H01 ), Pick<1, 1>( G23, G01 ),
                                       _mm256_movedup_pd( H01 ) ); // (b2, b0, a2, a0): rows (0,3), (0,1)
    const __m256d N13 = SwappedMinors( G01, _mm256_movedup_pd( H23 ), _mm256_movedup_pd( G23 ),
                                       H01 ); // (b1, b3, a1, a3): rows (0,2), (1,2)

    // Elements (m[s], m[t], m[8 + s], m[8 + t]) as the cofactors take them.
    const __m256d M5M2 = Pick<1, 0>( H01, G23 );
    const __m256d M6M1 = Pick<0, 1>( H23, G01 );
    const __m256d M6M0 = Pick<0, 0>( H23, G01 );
    const __m256d M4M2 = Pick<0, 0>( H01, G23 );
    const __m256d M4M1 = Pick<0, 1>( H01, G01 );
    const __m256d M5M0 = Pick<1, 0>( H01, G01 );
    const __m256d M7M3 = Pick<1, 1>( H23, G23 );
    const __m256d M6M2 = Pick<0, 0>( H23, G23 );
    // Columns 0 and 2 add their last term in lanes 0 and 2 and subtract it in 1 and 3: the
    // opposite of addsub, so with m7, m3, m15, m11 negated.
    const __m256d NegM7M3 = _mm256_xor_pd( M7M3, _mm256_set1_pd( -0.0 ) );
    const __m256d B0A0 = _mm256_permute_pd( N20, 0xF ); // (b0, b0, a0, a0)

    // Column 0: adj0 = (m5 b5 - m6 b4) + m7 b3, adj1 = (m2 b4 - m1 b5) - m3 b3, and rows 2-3 alike.
    const __m256d Adj0 =
        Cofactors( M5M2, N54, M6M1, _mm256_permute_pd( N54, 0x5 ), NegM7M3, _mm256_permute_pd( N13, 0xF ) );
    // Column 1: adj4 = (m6 b2 - m4 b5) - m7 b1, adj5 = (m0 b5 - m2 b2) + m3 b1.
    const __m256d Adj1 =
        Cofactors( M6M0, Pick<0, 0>( N20, N54 ), M4M2, Pick<0, 0>( N54, N20 ), M7M3, _mm256_movedup_pd( N13 ) );
    // Column 2: adj8 = (m4 b4 - m5 b2) + m7 b0, adj9 = (m1 b2 - m0 b4) - m3 b0.
    const __m256d Adj2 = Cofactors( M4M1, Pick<1, 0>( N54, N20 ), M5M0, Pick<0, 1>( N20, N54 ), NegM7M3, B0A0 );
    // Column 3: adj12 = (m5 b1 - m4 b3) - m6 b0, adj13 = (m0 b3 - m1 b1) + m2 b0.
    const __m256d Adj3 = Cofactors( M5M0, N13, M4M1, _mm256_permute_pd( N13, 0x5 ), M6M2, B0A0 );
    const __m128 A0 = _mm256_cvtpd_ps( Adj0 );
    const __m128 A1 = _mm256_cvtpd_ps( Adj1 );
    const __m128 A2 = _mm256_cvtpd_ps( Adj2 );
    const __m128 A3 = _mm256_cvtpd_ps( Adj3 );

    // det = m0 adj[0] + m1 adj[4] + m2 adj[8] + m3 adj[12], left to right, in float, lane 0.
    __m128 Determinant = _mm_mul_ss( C0, A0 );
    Determinant = _mm_add_ss( Determinant, _mm_mul_ss( _mm_permute_ps( C0, 0x55 ), A1 ) );
    Determinant = _mm_add_ss( Determinant, _mm_mul_ss( _mm_permute_ps( C0, 0xAA ), A2 ) );
    Determinant = _mm_add_ss( Determinant, _mm_mul_ss( _mm_permute_ps( C0, 0xFF ), A3 ) );
    const __m128 Reciprocal = _mm_permute_ps( _mm_div_ss( _mm_set_ss( 1.0f ), Determinant ), 0x00 );

    _mm_storeu_ps( Result, _mm_mul_ps( A0, Reciprocal ) );
    _mm_storeu_ps( Result + 4, _mm_mul_ps( A1, Reciprocal ) );
    _mm_storeu_ps( Result + 8, _mm_mul_ps( A2, Reciprocal ) );
    _mm_storeu_ps( Result + 12, _mm_mul_ps( A3, Reciprocal ) );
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

namespace
{

// ---- The operations on these kernels, each writing straight into the caller's result -----------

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

TESK_AVX_TARGET_FLATTEN CMatrix4f Inverse( const CMatrix4f& M ) noexcept
{
    CMatrix4f Result;
    Inverse4x4( M.m, Result.m );
    return Result;
}

TESK_AVX_TARGET_FLATTEN float Determinant( const CMatrix4f& M ) noexcept
{
    return Determinant4x4( M.m );
}

TESK_AVX_TARGET_FLATTEN bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return AlmostEqual4x4( A.m, B.m, tesk::AlmostEqualTolerance );
}

// ---- Batch forms ------------------------------------------------------------------------------

// Two elements per step, both read whole before either result is stored, which keeps more of
// the multipliers and adders busy (0.53 of the peers' loop against 0.55 one at a time). One
// at a time, each element read whole before its result is stored, where Out starts inside A or
// B after its start, and for the last odd one.
TESK_AVX_TARGET_FLATTEN void MultiplyArrays( const CMatrix4f* A, const CMatrix4f* B, CMatrix4f* Out,
                                             std::size_t Count ) noexcept
{
    std::size_t i = 0;
    if ( !batch::StartsInside( Out, A, Count * sizeof *A ) && !batch::StartsInside( Out, B, Count * sizeof *B ) )
    {
        for ( ; i + 2 <= Count; i += 2 )
        {
            const SColumns A0 = BroadcastColumns( A[i].m );
            const __m256 B00 = _mm256_loadu_ps( B[i].m );
            const __m256 B01 = _mm256_loadu_ps( B[i].m + 8 );
            const SColumns A1 = BroadcastColumns( A[i + 1].m );
            const __m256 B10 = _mm256_loadu_ps( B[i + 1].m );
            const __m256 B11 = _mm256_loadu_ps( B[i + 1].m + 8 );
            _mm256_storeu_ps( Out[i].m, Apply( A0, B00 ) );
            _mm256_storeu_ps( Out[i].m + 8, Apply( A0, B01 ) );
            _mm256_storeu_ps( Out[i + 1].m, Apply( A1, B10 ) );
            _mm256_storeu_ps( Out[i + 1].m + 8, Apply( A1, B11 ) );
        }
    }
    for ( ; i < Count; ++i )
    {
        Product( BroadcastColumns( A[i].m ), B[i].m, Out[i].m );
    }
}

// M's columns broadcast once, unless M lies in Out: then they are read anew for each element.
TESK_AVX_TARGET_FLATTEN void MultiplyByMatrix( const CMatrix4f& M, const CMatrix4f* B, CMatrix4f* Out,
                                               std::size_t Count ) noexcept
{
    if ( batch::Overlap( &M, sizeof M, Out, Count * sizeof *Out ) )
    {
        for ( std::size_t i = 0; i < Count; ++i )
        {
            Product( BroadcastColumns( M.m ), B[i].m, Out[i].m );
        }
        return;
    }
    const SColumns Left = BroadcastColumns( M.m );
    for ( std::size_t i = 0; i < Count; ++i )
    {
        Product( Left, B[i].m, Out[i].m );
    }
}

// Two vectors per register, M's columns broadcast once; where Out starts inside V after V's
// start or holds M, one vector at a time, M read anew for each.
TESK_AVX_TARGET_FLATTEN void Transform( const CMatrix4f& M, const CVector4f* V, CVector4f* Out,
                                        std::size_t Count ) noexcept
{
    const float* In = reinterpret_cast<const float*>( V );
    float* Result = reinterpret_cast<float*>( Out );
    if ( batch::StartsInside( Out, V, Count * sizeof *V ) || batch::Overlap( &M, sizeof M, Out, Count * sizeof *Out ) )
    {
        for ( std::size_t i = 0; i < Count; ++i )
        {
            sse2::Multiply4x4Vector( M.m, In + 4 * i, Result + 4 * i );
        }
        return;
    }
    const SColumns Left = BroadcastColumns( M.m );
    std::size_t i = 0;
    for ( ; i + 2 <= Count; i += 2 )
    {
        _mm256_storeu_ps( Result + 4 * i, Apply( Left, _mm256_loadu_ps( In + 4 * i ) ) );
    }
    if ( i < Count )
    {
        sse2::Multiply4x4Vector( M.m, In + 4 * i, Result + 4 * i );
    }
}

// Four matrices at once, one per lane: each register holds one element of each, and every step
// of scalar::Inverse4x4 is one vector operation, so that the four latency chains run side by side
// and nothing is shuffled between the loads and the stores but the transposes.
struct SFloats
{
    __m128 v;
};

struct SDoubles
{
    __m256d v;
};

TESK_AVX_INLINE SFloats operator*( SFloats A, SFloats B ) noexcept
{
    return { _mm_mul_ps( A.v, B.v ) };
}
TESK_AVX_INLINE SFloats operator+( SFloats A, SFloats B ) noexcept
{
    return { _mm_add_ps( A.v, B.v ) };
}
TESK_AVX_INLINE SDoubles operator*( SDoubles A, SDoubles B ) noexcept
{
    return { _mm256_mul_pd( A.v, B.v ) };
}
TESK_AVX_INLINE SDoubles operator+( SDoubles A, SDoubles B ) noexcept
{
    return { _mm256_add_pd( A.v, B.v ) };
}
TESK_AVX_INLINE SDoubles operator-( SDoubles A, SDoubles B ) noexcept
{
    return { _mm256_sub_pd( A.v, B.v ) };
}
TESK_AVX_INLINE SDoubles Widen( SFloats A ) noexcept
{
    return { _mm256_cvtps_pd( A.v ) };
}
TESK_AVX_INLINE SFloats Narrow( SDoubles A ) noexcept
{
    return { _mm256_cvtpd_ps( A.v ) };
}

// Column C of four matrices: element 4C + r of matrix k in lane k of Rr.
TESK_AVX_INLINE void LoadColumn( const CMatrix4f* M, int C, SFloats& R0, SFloats& R1, SFloats& R2,
                                 SFloats& R3 ) noexcept
{
    __m128 X = _mm_loadu_ps( M[0].m + 4 * C );
    __m128 Y = _mm_loadu_ps( M[1].m + 4 * C );
    __m128 Z = _mm_loadu_ps( M[2].m + 4 * C );
    __m128 W = _mm_loadu_ps( M[3].m + 4 * C );
    _MM_TRANSPOSE4_PS( X, Y, Z, W );
    R0 = { X };
    R1 = { Y };
    R2 = { Z };
    R3 = { W };
}

// Columns C and C + 1 of four matrices from their elements (Rr: column C, Sr: column C + 1),
// both columns of a matrix in one 32-byte store.
TESK_AVX_INLINE void StoreColumns( CMatrix4f* Out, int C, SFloats R0, SFloats R1, SFloats R2, SFloats R3, SFloats S0,
                                   SFloats S1, SFloats S2, SFloats S3 ) noexcept
{
    const __m256 E0 = _mm256_insertf128_ps( _mm256_castps128_ps256( R0.v ), S0.v, 1 );
    const __m256 E1 = _mm256_insertf128_ps( _mm256_castps128_ps256( R1.v ), S1.v, 1 );
    const __m256 E2 = _mm256_insertf128_ps( _mm256_castps128_ps256( R2.v ), S2.v, 1 );
    const __m256 E3 = _mm256_insertf128_ps( _mm256_castps128_ps256( R3.v ), S3.v, 1 );
    const __m256 T0 = _mm256_unpacklo_ps( E0, E1 ); // matrices 0 and 1, rows 0-1
    const __m256 T1 = _mm256_unpacklo_ps( E2, E3 ); // matrices 0 and 1, rows 2-3
    const __m256 T2 = _mm256_unpackhi_ps( E0, E1 ); // matrices 2 and 3, rows 0-1
    const __m256 T3 = _mm256_unpackhi_ps( E2, E3 );
    _mm256_storeu_ps( Out[0].m + 4 * C, _mm256_shuffle_ps( T0, T1, _MM_SHUFFLE( 1, 0, 1, 0 ) ) );
    _mm256_storeu_ps( Out[1].m + 4 * C, _mm256_shuffle_ps( T0, T1, _MM_SHUFFLE( 3, 2, 3, 2 ) ) );
    _mm256_storeu_ps( Out[2].m + 4 * C, _mm256_shuffle_ps( T2, T3, _MM_SHUFFLE( 1, 0, 1, 0 ) ) );
    _mm256_storeu_ps( Out[3].m + 4 * C, _mm256_shuffle_ps( T2, T3, _MM_SHUFFLE( 3, 2, 3, 2 ) ) );
}

// The inverses of M[0..3] into Out[0..3], all sixteen elements of all four loaded before the
// first store. The order of the steps keeps few registers live and starts the longest chain,
// the determinant and its division, early: the minors b of columns 2-3, row 0 of the adjugate
// and the determinant, then row 1, the minors a and rows 2-3.
TESK_AVX_INLINE void InvertFour( const CMatrix4f* M, CMatrix4f* Out ) noexcept
{
    SFloats f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15;
    LoadColumn( M, 2, f8, f9, f10, f11 );
    LoadColumn( M, 3, f12, f13, f14, f15 );
    const SDoubles m8 = Widen( f8 ), m9 = Widen( f9 ), m10 = Widen( f10 ), m11 = Widen( f11 );
    const SDoubles m12 = Widen( f12 ), m13 = Widen( f13 ), m14 = Widen( f14 ), m15 = Widen( f15 );
    const SDoubles b0 = m8 * m13 - m9 * m12;
    const SDoubles b1 = m8 * m14 - m10 * m12;
    const SDoubles b2 = m8 * m15 - m11 * m12;
    const SDoubles b3 = m9 * m14 - m10 * m13;
    const SDoubles b4 = m9 * m15 - m11 * m13;
    const SDoubles b5 = m10 * m15 - m11 * m14;
    LoadColumn( M, 1, f4, f5, f6, f7 );
    LoadColumn( M, 0, f0, f1, f2, f3 );
    const SDoubles m4 = Widen( f4 ), m5 = Widen( f5 ), m6 = Widen( f6 ), m7 = Widen( f7 );
    const SFloats A0 = Narrow( ( m5 * b5 - m6 * b4 ) + m7 * b3 );
    const SFloats A4 = Narrow( ( m6 * b2 - m4 * b5 ) - m7 * b1 );
    const SFloats A8 = Narrow( ( m4 * b4 - m5 * b2 ) + m7 * b0 );
    const SFloats A12 = Narrow( ( m5 * b1 - m4 * b3 ) - m6 * b0 );
    const SFloats Determinants = f0 * A0 + f1 * A4 + f2 * A8 + f3 * A12;
    const SFloats Reciprocal = { _mm_div_ps( _mm_set1_ps( 1.0f ), Determinants.v ) };
    const SDoubles m0 = Widen( f0 ), m1 = Widen( f1 ), m2 = Widen( f2 ), m3 = Widen( f3 );
    const SFloats A1 = Narrow( ( m2 * b4 - m1 * b5 ) - m3 * b3 );
    const SFloats A5 = Narrow( ( m0 * b5 - m2 * b2 ) + m3 * b1 );
    const SFloats A9 = Narrow( ( m1 * b2 - m0 * b4 ) - m3 * b0 );
    const SFloats A13 = Narrow( ( m0 * b3 - m1 * b1 ) + m2 * b0 );
    const SDoubles a0 = m0 * m5 - m1 * m4;
    const SDoubles a1 = m0 * m6 - m2 * m4;
    const SDoubles a2 = m0 * m7 - m3 * m4;
    const SDoubles a3 = m1 * m6 - m2 * m5;
    const SDoubles a4 = m1 * m7 - m3 * m5;
    const SDoubles a5 = m2 * m7 - m3 * m6;
    const SFloats A2 = Narrow( ( m13 * a5 - m14 * a4 ) + m15 * a3 );
    const SFloats A3 = Narrow( ( m10 * a4 - m9 * a5 ) - m11 * a3 );
    const SFloats A6 = Narrow( ( m14 * a2 - m12 * a5 ) - m15 * a1 );
    const SFloats A7 = Narrow( ( m8 * a5 - m10 * a2 ) + m11 * a1 );
    StoreColumns( Out, 0, A0 * Reciprocal, A1 * Reciprocal, A2 * Reciprocal, A3 * Reciprocal, A4 * Reciprocal,
                  A5 * Reciprocal, A6 * Reciprocal, A7 * Reciprocal );
    const SFloats A10 = Narrow( ( m12 * a4 - m13 * a2 ) + m15 * a0 );
    const SFloats A11 = Narrow( ( m9 * a2 - m8 * a4 ) - m11 * a0 );
    const SFloats A14 = Narrow( ( m13 * a1 - m12 * a3 ) - m14 * a0 );
    const SFloats A15 = Narrow( ( m8 * a3 - m9 * a1 ) + m10 * a0 );
    StoreColumns( Out, 2, A8 * Reciprocal, A9 * Reciprocal, A10 * Reciprocal, A11 * Reciprocal, A12 * Reciprocal,
                  A13 * Reciprocal, A14 * Reciprocal, A15 * Reciprocal );
}

// Blocks of four, the rest one at a time; one at a time throughout where Out starts inside M
// after M's start, since a block reads three matrices ahead of its first store.
TESK_AVX_TARGET_FLATTEN void Invert( const CMatrix4f* M, CMatrix4f* Out, std::size_t Count ) noexcept
{
    std::size_t i = 0;
    if ( !batch::StartsInside( Out, M, Count * sizeof *M ) )
    {
        for ( ; i + 4 <= Count; i += 4 )
        {
            InvertFour( M + i, Out + i );
        }
    }
    for ( ; i < Count; ++i )
    {
        Inverse4x4( M[i].m, Out[i].m );
    }
}

constexpr SKernelSet Kernels = {
    "avx",       Product,        ScalarProduct,    Inverse,   Determinant,
    AlmostEqual, MultiplyArrays, MultiplyByMatrix, Transform, Invert,
};

} // namespace

} // namespace tesk::avx

namespace tesk
{

const SKernelSet& GetAvxKernelSet() noexcept
{
    return avx::Kernels;
}

} // namespace tesk

#endif
