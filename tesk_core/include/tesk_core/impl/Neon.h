// NEON kernels behind the math operators (ARM64), on raw column-major float arrays.
//
// The same structure as the SSE2 kernels (impl/Sse2.h) and the same bits as the scalar forms
// (impl/Scalar.h): vectorised across the elements of a result, each element's products and
// sums in the scalar order. Never fused (NEON's fmla) and never summed pairwise (NEON's
// horizontal adds): the sums that run across lanes are taken lane by lane, left to right. The
// products that feed sums in inline code pass through Rounded (impl/Config.h), which keeps clang
// from fusing them in a unit built with -ffp-contract=fast.
// The arithmetic is written with the vector types' own operators, which get this region's
// strict floating point (the bodies of vmulq_f32 and the like lie in a system header outside
// it).
#pragma once

#include "tesk_core/impl/Config.h"

#include <arm_neon.h>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk::neon
{

// Lanes (A[I0], A[I1], A[I2], A[I3]) with indices 4-7 naming B's lanes.
template <int I0, int I1, int I2, int I3>
inline float32x4_t Shuffle( float32x4_t A, float32x4_t B ) noexcept
{
#if defined( __clang__ )
    return __builtin_shufflevector( A, B, I0, I1, I2, I3 );
#else
    return __builtin_shuffle( A, B, uint32x4_t{ I0, I1, I2, I3 } );
#endif
}

template <int I0, int I1, int I2, int I3>
inline float32x4_t Swizzle( float32x4_t V ) noexcept
{
    return Shuffle<I0, I1, I2, I3>( V, V );
}

template <int I>
inline float32x4_t Splat( float32x4_t V ) noexcept
{
    return vdupq_laneq_f32( V, I );
}

// V with the sign of each lane flipped where the mask has its sign bit.
inline float32x4_t FlipSigns( float32x4_t V, bool Lane0, bool Lane1, bool Lane2, bool Lane3 ) noexcept
{
    const uint32x4_t Mask = { Lane0 ? 0x80000000u : 0u, Lane1 ? 0x80000000u : 0u, Lane2 ? 0x80000000u : 0u,
                              Lane3 ? 0x80000000u : 0u };
    return vreinterpretq_f32_u32( veorq_u32( vreinterpretq_u32_f32( V ), Mask ) );
}

// ---- 4x4 matrices --------------------------------------------------------------------------

// Lane r: A0[r] B[0] + A1[r] B[1] + A2[r] B[2] + A3[r] B[3], added left to right.
inline float32x4_t Apply4( float32x4_t A0, float32x4_t A1, float32x4_t A2, float32x4_t A3, float32x4_t B ) noexcept
{
    float32x4_t R = Rounded( A0 * Splat<0>( B ) );
    R = R + Rounded( A1 * Splat<1>( B ) );
    R = R + Rounded( A2 * Splat<2>( B ) );
    return R + Rounded( A3 * Splat<3>( B ) );
}

inline void Multiply4x4( const float* A, const float* B, float* Result ) noexcept
{
    const float32x4_t A0 = vld1q_f32( A );
    const float32x4_t A1 = vld1q_f32( A + 4 );
    const float32x4_t A2 = vld1q_f32( A + 8 );
    const float32x4_t A3 = vld1q_f32( A + 12 );
    vst1q_f32( Result, Apply4( A0, A1, A2, A3, vld1q_f32( B ) ) );
    vst1q_f32( Result + 4, Apply4( A0, A1, A2, A3, vld1q_f32( B + 4 ) ) );
    vst1q_f32( Result + 8, Apply4( A0, A1, A2, A3, vld1q_f32( B + 8 ) ) );
    vst1q_f32( Result + 12, Apply4( A0, A1, A2, A3, vld1q_f32( B + 12 ) ) );
}

inline void Multiply4x4Vector( const float* M, const float* V, float* Result ) noexcept
{
    vst1q_f32( Result,
               Apply4( vld1q_f32( M ), vld1q_f32( M + 4 ), vld1q_f32( M + 8 ), vld1q_f32( M + 12 ), vld1q_f32( V ) ) );
}

// Columns 0-2 of M applied to three floats: lane r is M[r] V[0] + M[4 + r] V[1] + M[8 + r] V[2].
inline float32x4_t Apply3( const float* M, const float* V ) noexcept
{
    float32x4_t R = Rounded( vld1q_f32( M ) * vdupq_n_f32( V[0] ) );
    R = R + Rounded( vld1q_f32( M + 4 ) * vdupq_n_f32( V[1] ) );
    return R + Rounded( vld1q_f32( M + 8 ) * vdupq_n_f32( V[2] ) );
}

inline void Store3( float* Result, float32x4_t V ) noexcept
{
    vst1_f32( Result, vget_low_f32( V ) );
    vst1q_lane_f32( Result + 2, V, 2 );
}

// The point P (three floats) with w = 1: column 3 added as it is (M[12 + r] * 1).
inline void TransformPoint4x4( const float* M, const float* P, float* Result ) noexcept
{
    Store3( Result, Apply3( M, P ) + vld1q_f32( M + 12 ) );
}

// The direction D with w = 0: column 3 times zero added.
inline void TransformDirection4x4( const float* M, const float* D, float* Result ) noexcept
{
    Store3( Result, Apply3( M, D ) + Rounded( vld1q_f32( M + 12 ) * vdupq_n_f32( 0.0f ) ) );
}

inline void Multiply4x4Scalar( const float* M, float S, float* Result ) noexcept
{
    const float32x4_t Scale = vdupq_n_f32( S );
    vst1q_f32( Result, vld1q_f32( M ) * Scale );
    vst1q_f32( Result + 4, vld1q_f32( M + 4 ) * Scale );
    vst1q_f32( Result + 8, vld1q_f32( M + 8 ) * Scale );
    vst1q_f32( Result + 12, vld1q_f32( M + 12 ) * Scale );
}

inline void Transpose4x4( const float* M, float* Result ) noexcept
{
    const float32x4_t C0 = vld1q_f32( M );
    const float32x4_t C1 = vld1q_f32( M + 4 );
    const float32x4_t C2 = vld1q_f32( M + 8 );
    const float32x4_t C3 = vld1q_f32( M + 12 );
    const float32x4_t Low02 = vzip1q_f32( C0, C2 );
    const float32x4_t Low13 = vzip1q_f32( C1, C3 );
    const float32x4_t High02 = vzip2q_f32( C0, C2 );
    const float32x4_t High13 = vzip2q_f32( C1, C3 );
    vst1q_f32( Result, vzip1q_f32( Low02, Low13 ) );
    vst1q_f32( Result + 4, vzip2q_f32( Low02, Low13 ) );
    vst1q_f32( Result + 8, vzip1q_f32( High02, High13 ) );
    vst1q_f32( Result + 12, vzip2q_f32( High02, High13 ) );
}

inline void BuildTransform4x4( const float* T, const float* R, const float* S, float* Result ) noexcept
{
    vst1q_f32( Result, vld1q_f32( R ) * vdupq_n_f32( S[0] ) );
    vst1q_f32( Result + 4, vld1q_f32( R + 4 ) * vdupq_n_f32( S[1] ) );
    vst1q_f32( Result + 8, vld1q_f32( R + 8 ) * vdupq_n_f32( S[2] ) );
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

inline void BuildTransform4x4( const float* T, const float* R, float S, float* Result ) noexcept
{
    const float32x4_t Scale = vdupq_n_f32( S );
    vst1q_f32( Result, vld1q_f32( R ) * Scale );
    vst1q_f32( Result + 4, vld1q_f32( R + 4 ) * Scale );
    vst1q_f32( Result + 8, vld1q_f32( R + 8 ) * Scale );
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

// a0 b5 - a1 b4 + a2 b3 + a3 b2 - a4 b1 + a5 b0, the minors four at a time, the sum left to
// right lane by lane.
inline float Determinant4x4( const float* M ) noexcept
{
    const float32x4_t C0 = vld1q_f32( M );
    const float32x4_t C1 = vld1q_f32( M + 4 );
    const float32x4_t C2 = vld1q_f32( M + 8 );
    const float32x4_t C3 = vld1q_f32( M + 12 );
    // (a0, a1, a2, a3) over the row pairs (0,1), (0,2), (0,3), (1,2), and the same for b.
    const auto Minors03 = []( float32x4_t Left, float32x4_t Right ) noexcept
    {
        return Swizzle<0, 0, 0, 1>( Left ) * Swizzle<1, 2, 3, 2>( Right ) -
               Swizzle<1, 2, 3, 2>( Left ) * Swizzle<0, 0, 0, 1>( Right );
    };
    const float32x4_t A03 = Minors03( C0, C1 );
    const float32x4_t B03 = Minors03( C2, C3 );
    // (a4, a5, b4, b5): m1 m7 - m3 m5, m2 m7 - m3 m6 and the same from columns 2 and 3.
    const float32x4_t AB45 = Shuffle<1, 2, 5, 6>( C0, C2 ) * Shuffle<3, 3, 7, 7>( C1, C3 ) -
                             Shuffle<3, 3, 7, 7>( C0, C2 ) * Shuffle<1, 2, 5, 6>( C1, C3 );
    const float32x4_t P = A03 * Shuffle<3, 2, 7, 6>( AB45, B03 ); // a0 b5, a1 b4, a2 b3, a3 b2
    const float32x4_t Q = AB45 * Swizzle<1, 0, 1, 0>( B03 );      // a4 b1, a5 b0
    float Sum = vgetq_lane_f32( P, 0 ) - vgetq_lane_f32( P, 1 );
    Sum = Sum + vgetq_lane_f32( P, 2 );
    Sum = Sum + vgetq_lane_f32( P, 3 );
    Sum = Sum - vgetq_lane_f32( Q, 0 );
    return Sum + vgetq_lane_f32( Q, 1 );
}

// The closed-form inverse with the cofactors in double, as the SSE2 kernel forms them: element
// 4c + r paired with 4c + r + 2, Xr = (m[r], m[8 + r]), Yr = (m[4 + r], m[12 + r]) against the
// minors (bK, aK).
TESK_FORCE_INLINE void Inverse4x4( const float* M, float* Result ) noexcept
{
    const float32x4_t C0 = vld1q_f32( M );
    const float32x4_t C1 = vld1q_f32( M + 4 );
    const float32x4_t C2 = vld1q_f32( M + 8 );
    const float32x4_t C3 = vld1q_f32( M + 12 );
    const float32x4_t X01 = vzip1q_f32( C0, C2 ); // m0 m8 m1 m9
    const float32x4_t X23 = vzip2q_f32( C0, C2 ); // m2 m10 m3 m11
    const float32x4_t Y01 = vzip1q_f32( C1, C3 );
    const float32x4_t Y23 = vzip2q_f32( C1, C3 );
    const float64x2_t X0 = vcvt_f64_f32( vget_low_f32( X01 ) );
    const float64x2_t X1 = vcvt_high_f64_f32( X01 );
    const float64x2_t X2 = vcvt_f64_f32( vget_low_f32( X23 ) );
    const float64x2_t X3 = vcvt_high_f64_f32( X23 );
    const float64x2_t Y0 = vcvt_f64_f32( vget_low_f32( Y01 ) );
    const float64x2_t Y1 = vcvt_high_f64_f32( Y01 );
    const float64x2_t Y2 = vcvt_f64_f32( vget_low_f32( Y23 ) );
    const float64x2_t Y3 = vcvt_high_f64_f32( Y23 );

    // (bK, aK) for the row pair (i, j).
    const auto Minors = []( float64x2_t Xi, float64x2_t Yi, float64x2_t Xj, float64x2_t Yj ) noexcept
    {
        const float64x2_t AB = Xi * Yj - Xj * Yi;
        return vextq_f64( AB, AB, 1 );
    };
    const float64x2_t N0 = Minors( X0, Y0, X1, Y1 );
    const float64x2_t N1 = Minors( X0, Y0, X2, Y2 );
    const float64x2_t N2 = Minors( X0, Y0, X3, Y3 );
    const float64x2_t N3 = Minors( X1, Y1, X2, Y2 );
    const float64x2_t N4 = Minors( X1, Y1, X3, Y3 );
    const float64x2_t N5 = Minors( X2, Y2, X3, Y3 );

    // Column c from the pairs (adj[4c], adj[4c + 2]) and (adj[4c + 1], adj[4c + 3]), each
    // element rounded to float once.
    const auto Column = []( float64x2_t Even, float64x2_t Odd ) noexcept
    {
        const float32x2_t E = vcvt_f32_f64( Even );
        const float32x2_t O = vcvt_f32_f64( Odd );
        return vcombine_f32( vzip1_f32( E, O ), vzip2_f32( E, O ) );
    };
    const float32x4_t A0 = Column( ( Y1 * N5 - Y2 * N4 ) + Y3 * N3, ( X2 * N4 - X1 * N5 ) - X3 * N3 );
    const float32x4_t A1 = Column( ( Y2 * N2 - Y0 * N5 ) - Y3 * N1, ( X0 * N5 - X2 * N2 ) + X3 * N1 );
    const float32x4_t A2 = Column( ( Y0 * N4 - Y1 * N2 ) + Y3 * N0, ( X1 * N2 - X0 * N4 ) - X3 * N0 );
    const float32x4_t A3 = Column( ( Y1 * N1 - Y0 * N3 ) - Y2 * N0, ( X0 * N3 - X1 * N1 ) + X2 * N0 );

    // det = m0 adj[0] + m1 adj[4] + m2 adj[8] + m3 adj[12], left to right, in float.
    float Determinant = vgetq_lane_f32( C0, 0 ) * vgetq_lane_f32( A0, 0 );
    Determinant = Determinant + vgetq_lane_f32( C0, 1 ) * vgetq_lane_f32( A1, 0 );
    Determinant = Determinant + vgetq_lane_f32( C0, 2 ) * vgetq_lane_f32( A2, 0 );
    Determinant = Determinant + vgetq_lane_f32( C0, 3 ) * vgetq_lane_f32( A3, 0 );
    const float32x4_t Reciprocal = vdupq_n_f32( 1.0f / Determinant );
    vst1q_f32( Result, A0 * Reciprocal );
    vst1q_f32( Result + 4, A1 * Reciprocal );
    vst1q_f32( Result + 8, A2 * Reciprocal );
    vst1q_f32( Result + 12, A3 * Reciprocal );
}

// |A[i] - B[i]| <= Tolerance for all sixteen elements; a NaN difference fails. The result of
// the element-by-element scan, found without branches.
inline bool AlmostEqual4x4( const float* A, const float* B, float Tolerance ) noexcept
{
    const float32x4_t Limit = vdupq_n_f32( Tolerance );
    uint32x4_t Pass = vcleq_f32( vabsq_f32( vld1q_f32( A ) - vld1q_f32( B ) ), Limit );
    Pass = vandq_u32( Pass, vcleq_f32( vabsq_f32( vld1q_f32( A + 4 ) - vld1q_f32( B + 4 ) ), Limit ) );
    Pass = vandq_u32( Pass, vcleq_f32( vabsq_f32( vld1q_f32( A + 8 ) - vld1q_f32( B + 8 ) ), Limit ) );
    Pass = vandq_u32( Pass, vcleq_f32( vabsq_f32( vld1q_f32( A + 12 ) - vld1q_f32( B + 12 ) ), Limit ) );
    return vminvq_u32( Pass ) == 0xFFFFFFFFu;
}

// ---- 3x3 matrices --------------------------------------------------------------------------

// Result[3c + r] = (A[r] B[3c] + A[3 + r] B[3c + 1]) + A[6 + r] B[3c + 2]; no overlap.
inline void Multiply3x3( const float* A, const float* B, float* Result ) noexcept
{
    // Lanes 0-2 are the columns (lane 3 is never stored); nothing is read beyond A[8].
    const float32x4_t A0 = vld1q_f32( A );
    const float32x4_t A1 = vld1q_f32( A + 3 );
    const float32x4_t A2 = vcombine_f32( vld1_f32( A + 6 ), vld1_dup_f32( A + 8 ) );
    const auto Column = [&]( const float* Bc ) noexcept
    {
        return ( Rounded( A0 * vld1q_dup_f32( Bc ) ) + Rounded( A1 * vld1q_dup_f32( Bc + 1 ) ) ) +
               Rounded( A2 * vld1q_dup_f32( Bc + 2 ) );
    };
    const float32x4_t R0 = Column( B );
    const float32x4_t R1 = Column( B + 3 );
    const float32x4_t R2 = Column( B + 6 );
    vst1q_f32( Result, R0 );
    vst1q_f32( Result + 3, R1 );
    vst1_f32( Result + 6, vget_low_f32( R2 ) );
    vst1q_lane_f32( Result + 8, R2, 2 );
}

// ---- Quaternions (x, y, z, w) --------------------------------------------------------------

// The Hamilton product A * B: a.w b.? followed by one product per component of a's vector part,
// with a shuffle of b and a sign on b's lanes.
inline void QuaternionProduct( const float* A, const float* B, float* Result ) noexcept
{
    const float32x4_t a = vld1q_f32( A );
    const float32x4_t b = vld1q_f32( B );
    float32x4_t R = Rounded( Splat<3>( a ) * b );
    R = R + Rounded( Splat<0>( a ) * FlipSigns( Swizzle<3, 2, 1, 0>( b ), false, true, false, true ) );
    R = R + Rounded( Splat<1>( a ) * FlipSigns( Swizzle<2, 3, 0, 1>( b ), false, false, true, true ) );
    R = R + Rounded( Splat<2>( a ) * FlipSigns( Swizzle<1, 0, 3, 2>( b ), true, false, false, true ) );
    vst1q_f32( Result, R );
}

inline void DivideQuaternion( const float* Q, float Length, float* Result ) noexcept
{
#if defined( __clang__ )
    // The division itself: under -freciprocal-math clang multiplies by 1 / Length instead, even
    // in this region.
    float32x4_t Quotients;
    __asm__( "fdiv %0.4s, %1.4s, %2.4s" : "=w"( Quotients ) : "w"( vld1q_f32( Q ) ), "w"( vdupq_n_f32( Length ) ) );
    vst1q_f32( Result, Quotients );
#else
    vst1q_f32( Result, vld1q_f32( Q ) / vdupq_n_f32( Length ) );
#endif
}

// The three floats of V divided by Length (three divisions, one instruction; the fourth lane
// divides a zero).
inline void DivideVector3( const float* V, float Length, float* Result ) noexcept
{
    const float32x4_t v = { V[0], V[1], V[2], 0.0f };
#if defined( __clang__ )
    // The division itself, as in DivideQuaternion.
    float32x4_t Quotients;
    __asm__( "fdiv %0.4s, %1.4s, %2.4s" : "=w"( Quotients ) : "w"( v ), "w"( vdupq_n_f32( Length ) ) );
    Store3( Result, Quotients );
#else
    Store3( Result, v / vdupq_n_f32( Length ) );
#endif
}

// The rotation matrix of (x, y, z, w), column by column, each "2 (a + b)" formed as s + s.
inline void RotationMatrix( const float* Q, float* Result ) noexcept
{
    const float32x4_t V = vld1q_f32( Q );
    const float32x4_t Squares = Rounded( V * V );
    const float32x4_t Diagonal = Swizzle<1, 0, 0, 3>( Squares ) + Swizzle<2, 2, 1, 3>( Squares );
    const float32x4_t D = vdupq_n_f32( 1.0f ) - ( Diagonal + Diagonal );
    const float32x4_t Products = Rounded( Swizzle<0, 1, 0, 3>( V ) * Swizzle<1, 2, 2, 3>( V ) ); // x y, y z, x z
    const float32x4_t WProducts = Rounded( Splat<3>( V ) * Swizzle<2, 0, 1, 3>( V ) );           // w z, w x, w y
    const float32x4_t Plus = Products + WProducts;
    const float32x4_t Minus = Swizzle<2, 0, 1, 3>( Products ) - Swizzle<2, 0, 1, 3>( WProducts );
    const float32x4_t P = Plus + Plus;         // m1, m5, m6
    const float32x4_t N = Minus + Minus;       // m2, m3, m7
    const float32x4_t DP = vzip1q_f32( D, P ); // m0 m1 m4 m5
    vst1q_f32( Result, vcombine_f32( vget_low_f32( DP ), vget_low_f32( N ) ) );
    vst1q_f32( Result + 4, vcombine_f32( vget_high_f32( DP ), vzip1_f32( vget_high_f32( P ), vget_high_f32( N ) ) ) );
    Result[8] = vgetq_lane_f32( D, 2 );
}

// ---- Interpolation of quaternions ----------------------------------------------------------

// As the SSE2 kernel: the products lane by lane, the sums across the lanes left to right.
inline void NlerpFromFactors( float32x4_t a, float32x4_t b, float s, float t, float* Result ) noexcept
{
    const float32x4_t l = Rounded( a * vdupq_n_f32( s ) ) + Rounded( b * vdupq_n_f32( t ) );
    const float32x4_t Squares = Rounded( l * l );
    const float Length = tesk::FloatSqrt(
        ( ( vgetq_lane_f32( Squares, 0 ) + vgetq_lane_f32( Squares, 1 ) ) + vgetq_lane_f32( Squares, 2 ) ) +
        vgetq_lane_f32( Squares, 3 ) );
    if ( tesk::IsZero( Length ) )
    {
        vst1q_f32( Result, vdupq_n_f32( 0.0f ) );
        return;
    }
    vst1q_f32( Result, l );
    DivideQuaternion( Result, Length, Result );
}

inline void Nlerp( const float* A, const float* B, float T, float* Result ) noexcept
{
    const float32x4_t a = vld1q_f32( A );
    const float32x4_t b = vld1q_f32( B );
    const float32x4_t p = Rounded( a * b );
    const float d =
        ( ( vgetq_lane_f32( p, 0 ) + vgetq_lane_f32( p, 1 ) ) + vgetq_lane_f32( p, 2 ) ) + vgetq_lane_f32( p, 3 );
    const float s = 1.0f - T;
    if ( d < 0.0f )
    {
        NlerpFromFactors( a, b, s, -T, Result );
        return;
    }
    NlerpFromFactors( a, b, s, T, Result );
}

} // namespace tesk::neon

#include "tesk_core/impl/StrictFloatEnd.h"
