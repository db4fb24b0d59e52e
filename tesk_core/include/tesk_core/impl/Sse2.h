// SSE2 kernels behind the math operators, on raw column-major float arrays.
//
// Every kernel gives the same bits as the scalar form of its operation (impl/Scalar.h): it
// vectorises across the elements of a result (rows, components) and keeps, within each element,
// the scalar order of every product and sum. Nothing is regrouped, and nothing is fused into
// multiply-add. Signs are applied to the inputs of an operation, never to its result: (-x) * y + z
// and -(x * y - z) differ in the sign of a zero result.
//
// SSE2 is part of x86-64 itself: these kernels need no run-time dispatch.
#pragma once

#include "tesk_core/impl/Config.h"

#include <emmintrin.h>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk::sse2
{

// The arithmetic of the kernels. With g++ and clang it is written with the vector types' own
// operators, which get this region's strict floating point: the bodies of the intrinsics
// (_mm_mul_ps and the like) lie in a system header outside it, and clang would give them the
// including unit's options, fast-math or fused multiply-add included.
#if defined( __GNUC__ ) || defined( __clang__ )
inline __m128 Mul( __m128 A, __m128 B ) noexcept
{
    return A * B;
}
inline __m128 Add( __m128 A, __m128 B ) noexcept
{
    return A + B;
}
inline __m128 Sub( __m128 A, __m128 B ) noexcept
{
    return A - B;
}
inline __m128 Div( __m128 A, __m128 B ) noexcept
{
    return A / B;
}
inline __m128d Mul( __m128d A, __m128d B ) noexcept
{
    return A * B;
}
inline __m128d Add( __m128d A, __m128d B ) noexcept
{
    return A + B;
}
inline __m128d Sub( __m128d A, __m128d B ) noexcept
{
    return A - B;
}
// Lane 0 only; lanes 1-3 are A's.
inline __m128 MulLow( __m128 A, __m128 B ) noexcept
{
    A[0] = A[0] * B[0];
    return A;
}
inline __m128 AddLow( __m128 A, __m128 B ) noexcept
{
    A[0] = A[0] + B[0];
    return A;
}
inline __m128 SubLow( __m128 A, __m128 B ) noexcept
{
    A[0] = A[0] - B[0];
    return A;
}
inline __m128 DivLow( __m128 A, __m128 B ) noexcept
{
    A[0] = A[0] / B[0];
    return A;
}
#else
inline __m128 Mul( __m128 A, __m128 B ) noexcept
{
    return _mm_mul_ps( A, B );
}
inline __m128 Add( __m128 A, __m128 B ) noexcept
{
    return _mm_add_ps( A, B );
}
inline __m128 Sub( __m128 A, __m128 B ) noexcept
{
    return _mm_sub_ps( A, B );
}
inline __m128 Div( __m128 A, __m128 B ) noexcept
{
    return _mm_div_ps( A, B );
}
inline __m128d Mul( __m128d A, __m128d B ) noexcept
{
    return _mm_mul_pd( A, B );
}
inline __m128d Add( __m128d A, __m128d B ) noexcept
{
    return _mm_add_pd( A, B );
}
inline __m128d Sub( __m128d A, __m128d B ) noexcept
{
    return _mm_sub_pd( A, B );
}
inline __m128 MulLow( __m128 A, __m128 B ) noexcept
{
    return _mm_mul_ss( A, B );
}
inline __m128 AddLow( __m128 A, __m128 B ) noexcept
{
    return _mm_add_ss( A, B );
}
inline __m128 SubLow( __m128 A, __m128 B ) noexcept
{
    return _mm_sub_ss( A, B );
}
inline __m128 DivLow( __m128 A, __m128 B ) noexcept
{
    return _mm_div_ss( A, B );
}
#endif

// Every lane of V set to lane I of V. Single-source shuffles use pshufd, which writes a new
// register and so saves the copy that shufps needs.
template <int I>
inline __m128 Splat( __m128 V ) noexcept
{
    return _mm_castsi128_ps( _mm_shuffle_epi32( _mm_castps_si128( V ), _MM_SHUFFLE( I, I, I, I ) ) );
}

// Lanes (V[I0], V[I1], V[I2], V[I3]).
template <int I0, int I1, int I2, int I3>
inline __m128 Swizzle( __m128 V ) noexcept
{
    return _mm_castsi128_ps( _mm_shuffle_epi32( _mm_castps_si128( V ), _MM_SHUFFLE( I3, I2, I1, I0 ) ) );
}

// Sign-bit masks for _mm_xor_ps, lane 0 first.
inline __m128 SignMask( bool Lane0, bool Lane1, bool Lane2, bool Lane3 ) noexcept
{
    const int Sign = static_cast<int>( 0x80000000u );
    return _mm_castsi128_ps( _mm_setr_epi32( Lane0 ? Sign : 0, Lane1 ? Sign : 0, Lane2 ? Sign : 0, Lane3 ? Sign : 0 ) );
}

// ---- 4x4 matrices --------------------------------------------------------------------------

// Columns A0..A3 applied to B: lane r is A0[r] * B[0] + A1[r] * B[1] + A2[r] * B[2] + A3[r] * B[3],
// added left to right.
inline __m128 Apply4( __m128 A0, __m128 A1, __m128 A2, __m128 A3, __m128 B ) noexcept
{
    __m128 R = Mul( A0, Splat<0>( B ) );
    R = Add( R, Mul( A1, Splat<1>( B ) ) );
    R = Add( R, Mul( A2, Splat<2>( B ) ) );
    return Add( R, Mul( A3, Splat<3>( B ) ) );
}

// Result = A * B; Result may not overlap A or B.
inline void Multiply4x4( const float* A, const float* B, float* Result ) noexcept
{
    const __m128 A0 = _mm_loadu_ps( A );
    const __m128 A1 = _mm_loadu_ps( A + 4 );
    const __m128 A2 = _mm_loadu_ps( A + 8 );
    const __m128 A3 = _mm_loadu_ps( A + 12 );
    _mm_storeu_ps( Result, Apply4( A0, A1, A2, A3, _mm_loadu_ps( B ) ) );
    _mm_storeu_ps( Result + 4, Apply4( A0, A1, A2, A3, _mm_loadu_ps( B + 4 ) ) );
    _mm_storeu_ps( Result + 8, Apply4( A0, A1, A2, A3, _mm_loadu_ps( B + 8 ) ) );
    _mm_storeu_ps( Result + 12, Apply4( A0, A1, A2, A3, _mm_loadu_ps( B + 12 ) ) );
}

// Result = M * V for a four-component V.
inline void Multiply4x4Vector( const float* M, const float* V, float* Result ) noexcept
{
    _mm_storeu_ps( Result, Apply4( _mm_loadu_ps( M ), _mm_loadu_ps( M + 4 ), _mm_loadu_ps( M + 8 ),
                                   _mm_loadu_ps( M + 12 ), _mm_loadu_ps( V ) ) );
}

// Lanes 0-2 of V to Result[0..2].
inline void Store3( float* Result, __m128 V ) noexcept
{
    _mm_store_ss( Result, V );
    _mm_store_ss( Result + 1, Splat<1>( V ) );
    _mm_store_ss( Result + 2, _mm_movehl_ps( V, V ) );
}

// Columns 0-2 of M applied to three floats: lane r is M[r] V[0] + M[4 + r] V[1] + M[8 + r] V[2].
inline __m128 Apply3( const float* M, const float* V ) noexcept
{
    __m128 R = Mul( _mm_loadu_ps( M ), _mm_set1_ps( V[0] ) );
    R = Add( R, Mul( _mm_loadu_ps( M + 4 ), _mm_set1_ps( V[1] ) ) );
    return Add( R, Mul( _mm_loadu_ps( M + 8 ), _mm_set1_ps( V[2] ) ) );
}

// The point P (three floats) with w = 1: column 3 added as it is (M[12 + r] * 1).
inline void TransformPoint4x4( const float* M, const float* P, float* Result ) noexcept
{
    Store3( Result, Add( Apply3( M, P ), _mm_loadu_ps( M + 12 ) ) );
}

// The direction D with w = 0: column 3 times zero added.
inline void TransformDirection4x4( const float* M, const float* D, float* Result ) noexcept
{
    Store3( Result, Add( Apply3( M, D ), Mul( _mm_loadu_ps( M + 12 ), _mm_setzero_ps() ) ) );
}

inline void Multiply4x4Scalar( const float* M, float S, float* Result ) noexcept
{
    const __m128 Scale = _mm_set1_ps( S );
    _mm_storeu_ps( Result, Mul( _mm_loadu_ps( M ), Scale ) );
    _mm_storeu_ps( Result + 4, Mul( _mm_loadu_ps( M + 4 ), Scale ) );
    _mm_storeu_ps( Result + 8, Mul( _mm_loadu_ps( M + 8 ), Scale ) );
    _mm_storeu_ps( Result + 12, Mul( _mm_loadu_ps( M + 12 ), Scale ) );
}

inline void Transpose4x4( const float* M, float* Result ) noexcept
{
    __m128 C0 = _mm_loadu_ps( M );
    __m128 C1 = _mm_loadu_ps( M + 4 );
    __m128 C2 = _mm_loadu_ps( M + 8 );
    __m128 C3 = _mm_loadu_ps( M + 12 );
    _MM_TRANSPOSE4_PS( C0, C1, C2, C3 );
    _mm_storeu_ps( Result, C0 );
    _mm_storeu_ps( Result + 4, C1 );
    _mm_storeu_ps( Result + 8, C2 );
    _mm_storeu_ps( Result + 12, C3 );
}

// Columns 0-2 of R scaled by S[0], S[1], S[2] (all four elements each); column 3 is (T, 1).
inline void BuildTransform4x4( const float* T, const float* R, const float* S, float* Result ) noexcept
{
    _mm_storeu_ps( Result, Mul( _mm_loadu_ps( R ), _mm_set1_ps( S[0] ) ) );
    _mm_storeu_ps( Result + 4, Mul( _mm_loadu_ps( R + 4 ), _mm_set1_ps( S[1] ) ) );
    _mm_storeu_ps( Result + 8, Mul( _mm_loadu_ps( R + 8 ), _mm_set1_ps( S[2] ) ) );
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

// Columns 0-2 of R scaled by S; column 3 is (T, 1).
inline void BuildTransform4x4( const float* T, const float* R, float S, float* Result ) noexcept
{
    const __m128 Scale = _mm_set1_ps( S );
    _mm_storeu_ps( Result, Mul( _mm_loadu_ps( R ), Scale ) );
    _mm_storeu_ps( Result + 4, Mul( _mm_loadu_ps( R + 4 ), Scale ) );
    _mm_storeu_ps( Result + 8, Mul( _mm_loadu_ps( R + 8 ), Scale ) );
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

// The twelve 2x2 minors of the column pairs 0-1 (aK) and 2-3 (bK), over the row pairs
// (0,1), (0,2), (0,3), (1,2), (1,3), (2,3) for K = 0..5: aK = m[i] * m[4 + j] - m[j] * m[4 + i].
struct SMinors4x4
{
    __m128 A03;  // a0, a1, a2, a3
    __m128 B03;  // b0, b1, b2, b3
    __m128 AB45; // a4, a5, b4, b5
};

inline __m128 Minors03( __m128 Left, __m128 Right ) noexcept
{
    return Sub( Mul( Swizzle<0, 0, 0, 1>( Left ), Swizzle<1, 2, 3, 2>( Right ) ),
                Mul( Swizzle<1, 2, 3, 2>( Left ), Swizzle<0, 0, 0, 1>( Right ) ) );
}

inline SMinors4x4 CalcMinors4x4( __m128 C0, __m128 C1, __m128 C2, __m128 C3 ) noexcept
{
    SMinors4x4 Minors;
    Minors.A03 = Minors03( C0, C1 );
    Minors.B03 = Minors03( C2, C3 );
    // a4 = m1 m7 - m3 m5, a5 = m2 m7 - m3 m6, and the same for b from columns 2 and 3.
    const __m128 Left12 = _mm_shuffle_ps( C0, C2, _MM_SHUFFLE( 2, 1, 2, 1 ) );
    const __m128 Right12 = _mm_shuffle_ps( C1, C3, _MM_SHUFFLE( 2, 1, 2, 1 ) );
    const __m128 Left33 = _mm_shuffle_ps( C0, C2, _MM_SHUFFLE( 3, 3, 3, 3 ) );
    const __m128 Right33 = _mm_shuffle_ps( C1, C3, _MM_SHUFFLE( 3, 3, 3, 3 ) );
    Minors.AB45 = Sub( Mul( Left12, Right33 ), Mul( Left33, Right12 ) );
    return Minors;
}

// a0 b5 - a1 b4 + a2 b3 + a3 b2 - a4 b1 + a5 b0, accumulated left to right.
inline float Determinant4x4( const float* M ) noexcept
{
    const SMinors4x4 Minors =
        CalcMinors4x4( _mm_loadu_ps( M ), _mm_loadu_ps( M + 4 ), _mm_loadu_ps( M + 8 ), _mm_loadu_ps( M + 12 ) );
    // (a0 b5, a1 b4, a2 b3, a3 b2) and (a4 b1, a5 b0, -, -).
    const __m128 B5432 = _mm_shuffle_ps( Minors.AB45, Minors.B03, _MM_SHUFFLE( 2, 3, 2, 3 ) );
    const __m128 P = Mul( Minors.A03, B5432 );
    const __m128 Q = Mul( Minors.AB45, Swizzle<1, 0, 1, 0>( Minors.B03 ) );
    __m128 Sum = SubLow( P, Splat<1>( P ) );
    Sum = AddLow( Sum, Splat<2>( P ) );
    Sum = AddLow( Sum, Splat<3>( P ) );
    Sum = SubLow( Sum, Q );
    Sum = AddLow( Sum, Splat<1>( Q ) );
    return _mm_cvtss_f32( Sum );
}

// Two adjugate elements at once, in double: lane-wise (X * P - Y * Q) + Z * R or
// (X * P - Y * Q) - Z * R. A cofactor whose first term is negative is written with its first
// two terms swapped: (-a) + b and b - a are the same bits.
inline __m128d CofactorPair( __m128d X, __m128d P, __m128d Y, __m128d Q, __m128d Z, __m128d R ) noexcept
{
    return Add( Sub( Mul( X, P ), Mul( Y, Q ) ), Mul( Z, R ) );
}

inline __m128d CofactorPairMinus( __m128d X, __m128d P, __m128d Y, __m128d Q, __m128d Z, __m128d R ) noexcept
{
    return Sub( Sub( Mul( X, P ), Mul( Y, Q ) ), Mul( Z, R ) );
}

// Lanes (A[0], B[0], A[1], B[1]) of two double pairs, each rounded to float once.
inline __m128 InterleaveToFloats( __m128d A, __m128d B ) noexcept
{
    return _mm_unpacklo_ps( _mm_cvtpd_ps( A ), _mm_cvtpd_ps( B ) );
}

// The closed-form inverse: the adjugate times 1 / det, det expanded along column 0.
//
// The cofactors, 2x2 minors and three-term sums, are evaluated in double and each adjugate
// element is rounded to float once: with float minors an affine matrix's inverse loses a few
// ulps in its rotation block, enough for (inverse * M) * p to miss p by more than 1e-5 at
// |p| = 25. A product of two floats is exact in double, so each minor is rounded once. The
// determinant, the reciprocal and the sixteen scalings stay in float.
//
// Adjugate element (r, c) is the cofactor of M at (c, r), expanded along the one column it
// keeps from the other pair, e.g. adj[0] = m5 b5 - m6 b4 + m7 b3, adj[2] = m13 a5 - m14 a4 +
// m15 a3, where aK, bK are the minors of columns 0-1 and 2-3 over the row pairs (0,1), (0,2),
// (0,3), (1,2), (1,3), (2,3). Element 4c + r pairs with 4c + r + 2: with Xr = (m[r], m[8 + r])
// and Yr = (m[4 + r], m[12 + r]) the pair's elements come from Xr or Yr against (bK, aK).
TESK_FORCE_INLINE void Inverse4x4( const float* M, float* Result ) noexcept
{
    const __m128 C0 = _mm_loadu_ps( M );
    const __m128 C1 = _mm_loadu_ps( M + 4 );
    const __m128 C2 = _mm_loadu_ps( M + 8 );
    const __m128 C3 = _mm_loadu_ps( M + 12 );

    // Xr = (m[r], m[8 + r]) and Yr = (m[4 + r], m[12 + r]) in double, and the same swapped.
    const __m128 X01 = _mm_unpacklo_ps( C0, C2 ); // m0 m8 m1 m9
    const __m128 X23 = _mm_unpackhi_ps( C0, C2 ); // m2 m10 m3 m11
    const __m128 Y01 = _mm_unpacklo_ps( C1, C3 );
    const __m128 Y23 = _mm_unpackhi_ps( C1, C3 );
    const __m128d X0 = _mm_cvtps_pd( X01 );
    const __m128d X1 = _mm_cvtps_pd( _mm_movehl_ps( X01, X01 ) );
    const __m128d X2 = _mm_cvtps_pd( X23 );
    const __m128d X3 = _mm_cvtps_pd( _mm_movehl_ps( X23, X23 ) );
    const __m128d Y0 = _mm_cvtps_pd( Y01 );
    const __m128d Y1 = _mm_cvtps_pd( _mm_movehl_ps( Y01, Y01 ) );
    const __m128d Y2 = _mm_cvtps_pd( Y23 );
    const __m128d Y3 = _mm_cvtps_pd( _mm_movehl_ps( Y23, Y23 ) );

    // (aK, bK) = Xi Yj - Xj Yi for the row pair (i, j), then swapped to (bK, aK).
    const auto Minors = [&]( __m128d Xi, __m128d Yi, __m128d Xj, __m128d Yj )
    {
        const __m128d AB = Sub( Mul( Xi, Yj ), Mul( Xj, Yi ) );
        return _mm_shuffle_pd( AB, AB, 1 );
    };
    const __m128d N0 = Minors( X0, Y0, X1, Y1 );
    const __m128d N1 = Minors( X0, Y0, X2, Y2 );
    const __m128d N2 = Minors( X0, Y0, X3, Y3 );
    const __m128d N3 = Minors( X1, Y1, X2, Y2 );
    const __m128d N4 = Minors( X1, Y1, X3, Y3 );
    const __m128d N5 = Minors( X2, Y2, X3, Y3 );

    // Column c of the adjugate from the pairs (adj[4c], adj[4c + 2]) and (adj[4c + 1], adj[4c + 3]).
    const __m128 A0 =
        InterleaveToFloats( CofactorPair( Y1, N5, Y2, N4, Y3, N3 ), CofactorPairMinus( X2, N4, X1, N5, X3, N3 ) );
    const __m128 A1 =
        InterleaveToFloats( CofactorPairMinus( Y2, N2, Y0, N5, Y3, N1 ), CofactorPair( X0, N5, X2, N2, X3, N1 ) );
    const __m128 A2 =
        InterleaveToFloats( CofactorPair( Y0, N4, Y1, N2, Y3, N0 ), CofactorPairMinus( X1, N2, X0, N4, X3, N0 ) );
    const __m128 A3 =
        InterleaveToFloats( CofactorPairMinus( Y1, N1, Y0, N3, Y2, N0 ), CofactorPair( X0, N3, X1, N1, X2, N0 ) );

    // det = m0 adj[0] + m1 adj[4] + m2 adj[8] + m3 adj[12], left to right, in float, lane 0.
    __m128 Determinant = MulLow( C0, A0 );
    Determinant = AddLow( Determinant, MulLow( Splat<1>( C0 ), A1 ) );
    Determinant = AddLow( Determinant, MulLow( Splat<2>( C0 ), A2 ) );
    Determinant = AddLow( Determinant, MulLow( Splat<3>( C0 ), A3 ) );
    const __m128 Reciprocal = Splat<0>( DivLow( _mm_set_ss( 1.0f ), Determinant ) );

    _mm_storeu_ps( Result, Mul( A0, Reciprocal ) );
    _mm_storeu_ps( Result + 4, Mul( A1, Reciprocal ) );
    _mm_storeu_ps( Result + 8, Mul( A2, Reciprocal ) );
    _mm_storeu_ps( Result + 12, Mul( A3, Reciprocal ) );
}

// |A[i] - B[i]| <= Tolerance for all sixteen elements; a NaN difference fails. The result is
// that of the element-by-element scan that stops at its first failure, found without branches.
inline bool AlmostEqual4x4( const float* A, const float* B, float Tolerance ) noexcept
{
    const __m128 Abs = _mm_castsi128_ps( _mm_set1_epi32( 0x7FFFFFFF ) );
    const __m128 Limit = _mm_set1_ps( Tolerance );
    const __m128 Pass0 = _mm_cmple_ps( _mm_and_ps( Sub( _mm_loadu_ps( A ), _mm_loadu_ps( B ) ), Abs ), Limit );
    const __m128 Pass1 = _mm_cmple_ps( _mm_and_ps( Sub( _mm_loadu_ps( A + 4 ), _mm_loadu_ps( B + 4 ) ), Abs ), Limit );
    const __m128 Pass2 = _mm_cmple_ps( _mm_and_ps( Sub( _mm_loadu_ps( A + 8 ), _mm_loadu_ps( B + 8 ) ), Abs ), Limit );
    const __m128 Pass3 =
        _mm_cmple_ps( _mm_and_ps( Sub( _mm_loadu_ps( A + 12 ), _mm_loadu_ps( B + 12 ) ), Abs ), Limit );
    return _mm_movemask_ps( _mm_and_ps( _mm_and_ps( Pass0, Pass1 ), _mm_and_ps( Pass2, Pass3 ) ) ) == 0xF;
}

// ---- 3x3 matrices --------------------------------------------------------------------------

// The nine floats as they are loaded and stored: 0-3, 4-7 and 8. Loads and stores of the same
// size and place let a result just written be read back through store forwarding; loads that
// straddle two earlier stores would stall.
struct SLoaded3x3
{
    __m128 L0;
    __m128 L1;
    __m128 L2;
};

inline SLoaded3x3 Load3x3( const float* M ) noexcept
{
    return SLoaded3x3{ _mm_loadu_ps( M ), _mm_loadu_ps( M + 4 ), _mm_load_ss( M + 8 ) };
}

// Lanes 0-2 of C0, C1, C2 are columns 0, 1, 2.
inline void Columns3x3( const SLoaded3x3& M, __m128& C0, __m128& C1, __m128& C2 ) noexcept
{
    C0 = M.L0;
    C1 = _mm_shuffle_ps( _mm_shuffle_ps( M.L0, M.L1, _MM_SHUFFLE( 0, 0, 3, 3 ) ), M.L1, _MM_SHUFFLE( 1, 1, 2, 0 ) );
    C2 = _mm_shuffle_ps( M.L1, M.L2, _MM_SHUFFLE( 0, 0, 3, 2 ) );
}

// Lanes 0-2 of R0, R1, R2 are columns 0, 1, 2.
inline void Store3x3( float* Result, __m128 R0, __m128 R1, __m128 R2 ) noexcept
{
    const __m128 R2R3 = _mm_shuffle_ps( R0, R1, _MM_SHUFFLE( 0, 0, 2, 2 ) );
    _mm_storeu_ps( Result, _mm_shuffle_ps( R0, R2R3, _MM_SHUFFLE( 2, 0, 1, 0 ) ) );
    _mm_storeu_ps( Result + 4, _mm_shuffle_ps( R1, R2, _MM_SHUFFLE( 1, 0, 2, 1 ) ) );
    _mm_store_ss( Result + 8, _mm_movehl_ps( R2, R2 ) );
}

// Lane r: (C0[r] * X + C1[r] * Y) + C2[r] * Z, with X, Y, Z splatted.
inline __m128 Apply3( __m128 C0, __m128 C1, __m128 C2, __m128 X, __m128 Y, __m128 Z ) noexcept
{
    return Add( Add( Mul( C0, X ), Mul( C1, Y ) ), Mul( C2, Z ) );
}

// Result = A * B; Result may not overlap A or B.
inline void Multiply3x3( const float* A, const float* B, float* Result ) noexcept
{
    __m128 A0;
    __m128 A1;
    __m128 A2;
    Columns3x3( Load3x3( A ), A0, A1, A2 );
    const SLoaded3x3 L = Load3x3( B );
    const __m128 R0 = Apply3( A0, A1, A2, Splat<0>( L.L0 ), Splat<1>( L.L0 ), Splat<2>( L.L0 ) );
    const __m128 R1 = Apply3( A0, A1, A2, Splat<3>( L.L0 ), Splat<0>( L.L1 ), Splat<1>( L.L1 ) );
    const __m128 R2 = Apply3( A0, A1, A2, Splat<2>( L.L1 ), Splat<3>( L.L1 ), Splat<0>( L.L2 ) );
    Store3x3( Result, R0, R1, R2 );
}

// ---- Quaternions (x, y, z, w) --------------------------------------------------------------

// The Hamilton product A * B. Each component is a.w b.? followed by one product per
// component of a's vector part, with a shuffle of b and a sign on b's lanes:
//   x = a.w b.x + a.x b.w + a.y b.z - a.z b.y
//   y = a.w b.y - a.x b.z + a.y b.w + a.z b.x
//   z = a.w b.z + a.x b.y - a.y b.x + a.z b.w
//   w = a.w b.w - a.x b.x - a.y b.y - a.z b.z
inline __m128 QuaternionProductV( __m128 A, __m128 B ) noexcept
{
    __m128 R = Mul( Splat<3>( A ), B );
    R = Add( R, Mul( Splat<0>( A ), _mm_xor_ps( Swizzle<3, 2, 1, 0>( B ), SignMask( false, true, false, true ) ) ) );
    R = Add( R, Mul( Splat<1>( A ), _mm_xor_ps( Swizzle<2, 3, 0, 1>( B ), SignMask( false, false, true, true ) ) ) );
    return Add( R, Mul( Splat<2>( A ), _mm_xor_ps( Swizzle<1, 0, 3, 2>( B ), SignMask( true, false, false, true ) ) ) );
}

// A * B with the operands loaded whole: in chains of products each one was stored whole.
inline void QuaternionProduct( const float* A, const float* B, float* Result ) noexcept
{
    _mm_storeu_ps( Result, QuaternionProductV( _mm_loadu_ps( A ), _mm_loadu_ps( B ) ) );
}

// The quaternion divided by Length in every component (four divisions, one instruction). Taken
// component by component: a quaternion just built by scalar stores (as in FromTwoVectors) would
// stall a 16-byte load that spans them.
inline void DivideQuaternion( const float* Q, float Length, float* Result ) noexcept
{
    _mm_storeu_ps( Result, Div( _mm_setr_ps( Q[0], Q[1], Q[2], Q[3] ), _mm_set1_ps( Length ) ) );
}

// The three floats of V divided by Length (three divisions, one instruction; the fourth lane
// divides a zero), read component by component as in DivideQuaternion and stored the same way:
// a chain that reads one component of the result takes it from the register, not back through
// a store of two.
inline void DivideVector3( const float* V, float Length, float* Result ) noexcept
{
    Store3( Result, Div( _mm_setr_ps( V[0], V[1], V[2], 0.0f ), _mm_set1_ps( Length ) ) );
}

// The rotation matrix of (x, y, z, w), column by column, each "2 (a + b)" formed as s + s:
//   diagonal  1 - 2 (y y + z z), 1 - 2 (x x + z z), 1 - 2 (x x + y y)
//   m1, m5, m6 = 2 (x y + w z), 2 (y z + w x), 2 (x z + w y)
//   m2, m3, m7 = 2 (x z - w y), 2 (x y - w z), 2 (y z - w x)
inline void RotationMatrix( const float* Q, float* Result ) noexcept
{
    // Component by component, as in DivideQuaternion.
    const __m128 V = _mm_setr_ps( Q[0], Q[1], Q[2], Q[3] );
    const __m128 Squares = Mul( V, V );
    const __m128 Diagonal = Add( Swizzle<1, 0, 0, 3>( Squares ), Swizzle<2, 2, 1, 3>( Squares ) );
    const __m128 One = _mm_set1_ps( 1.0f );
    const __m128 D = Sub( One, Add( Diagonal, Diagonal ) );
    const __m128 Products = Mul( Swizzle<0, 1, 0, 3>( V ), Swizzle<1, 2, 2, 3>( V ) ); // x y, y z, x z
    const __m128 WProducts = Mul( Splat<3>( V ), Swizzle<2, 0, 1, 3>( V ) );           // w z, w x, w y
    const __m128 Plus = Add( Products, WProducts );
    const __m128 Minus = Sub( Swizzle<2, 0, 1, 3>( Products ), Swizzle<2, 0, 1, 3>( WProducts ) );
    const __m128 P = Add( Plus, Plus );   // m1, m5, m6
    const __m128 N = Add( Minus, Minus ); // m2, m3, m7
    const __m128 M0M1M4M5 = _mm_unpacklo_ps( D, P );
    _mm_storeu_ps( Result, _mm_movelh_ps( M0M1M4M5, N ) );
    const __m128 M6M6M7M7 = _mm_shuffle_ps( P, N, _MM_SHUFFLE( 2, 2, 2, 2 ) );
    _mm_storeu_ps( Result + 4, _mm_shuffle_ps( M0M1M4M5, M6M6M7M7, _MM_SHUFFLE( 2, 0, 3, 2 ) ) );
    _mm_store_ss( Result + 8, _mm_movehl_ps( D, D ) );
}

// ---- Interpolation of quaternions ----------------------------------------------------------

// The rest of Nlerp once t is chosen: l = a s + b t lane by lane, its squared length summed
// across the lanes left to right, the square root, and l divided by it.
inline void NlerpFromFactors( __m128 a, __m128 b, float s, float t, float* Result ) noexcept
{
    const __m128 l = Add( Mul( a, _mm_set1_ps( s ) ), Mul( b, _mm_set1_ps( t ) ) );
    const __m128 Squares = Mul( l, l );
    const __m128 Sum =
        AddLow( AddLow( AddLow( Squares, Splat<1>( Squares ) ), Splat<2>( Squares ) ), Splat<3>( Squares ) );
    const float Length = tesk::FloatSqrt( _mm_cvtss_f32( Sum ) );
    if ( tesk::IsZero( Length ) )
    {
        _mm_storeu_ps( Result, _mm_setzero_ps() );
        return;
    }
    _mm_storeu_ps( Result, Div( l, _mm_set1_ps( Length ) ) );
}

// Nlerp: the products of the dot product in one instruction, summed across the lanes left to
// right. The choice of t is a branch, each side with the rest of the work: in a game's blends
// the arc mostly stays on one side, and the interpolation then waits on no dot product.
inline void Nlerp( const float* A, const float* B, float T, float* Result ) noexcept
{
    const __m128 a = _mm_loadu_ps( A );
    const __m128 b = _mm_loadu_ps( B );
    const __m128 p = Mul( a, b );
    const __m128 d = AddLow( AddLow( AddLow( p, Splat<1>( p ) ), Splat<2>( p ) ), Splat<3>( p ) );
    const float s = 1.0f - T;
    if ( _mm_cvtss_f32( d ) < 0.0f )
    {
        NlerpFromFactors( a, b, s, -T, Result );
        return;
    }
    NlerpFromFactors( a, b, s, T, Result );
}

} // namespace tesk::sse2

#include "tesk_core/impl/StrictFloatEnd.h"
