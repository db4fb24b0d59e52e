// WebAssembly SIMD128 kernels behind the math operators, on raw column-major float arrays: the
// kernels of a unit built with -msimd128. WebAssembly has no run-time feature test, so the
// build chooses (without -msimd128 a WebAssembly build takes the scalar forms).
//
// The same structure as the SSE2 kernels (impl/Sse2.h) and the same bits as the scalar forms
// (impl/Scalar.h): vectorised across the elements of a result, each element's products and
// sums in the scalar order, signs applied to the inputs of an operation, never to its result.
// SIMD128 has no fused multiply-add, so nothing can fuse. The arithmetic is written with the
// vector types' own operators and shuffles, and memory is read and written whole vectors at a
// time through memcpy (v128.load and v128.store, any alignment).
#pragma once

#include "tesk_core/impl/Config.h"

#include <cstdint>
#include <cstring>
#include <wasm_simd128.h>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk::simd128
{

typedef float F32x4 __attribute__( ( vector_size( 16 ) ) );
typedef double F64x2 __attribute__( ( vector_size( 16 ) ) );

inline F32x4 Load( const float* P ) noexcept
{
    F32x4 V;
    std::memcpy( &V, P, sizeof V );
    return V;
}

inline void Store( float* P, F32x4 V ) noexcept
{
    std::memcpy( P, &V, sizeof V );
}

inline F32x4 Splat( float S ) noexcept
{
    return F32x4{ S, S, S, S };
}

// The shuffles are the intrinsics' i8x16.shuffle, which clang leaves as written: its own
// shuffles it narrows to the lanes used later, and the engine lowers a mask that is not a whole
// 32-bit pattern (pshufd, shufps, unpcklps, a blend) to two pshufb and an or, each mask built anew.

inline v128_t Bits( F32x4 V ) noexcept
{
    return __builtin_bit_cast( v128_t, V );
}

inline F32x4 Floats( v128_t V ) noexcept
{
    return __builtin_bit_cast( F32x4, V );
}

// Lanes (A[I0], A[I1], A[I2], A[I3]) with indices 4-7 naming B's lanes.
template <int I0, int I1, int I2, int I3>
inline F32x4 Shuffle( F32x4 A, F32x4 B ) noexcept
{
    return Floats( wasm_i32x4_shuffle( Bits( A ), Bits( B ), I0, I1, I2, I3 ) );
}

template <int I0, int I1, int I2, int I3>
inline F32x4 Swizzle( F32x4 V ) noexcept
{
    return Shuffle<I0, I1, I2, I3>( V, V );
}

// Every lane set to lane I of V.
template <int I>
inline F32x4 Splat( F32x4 V ) noexcept
{
    return Shuffle<I, I, I, I>( V, V );
}

// V with the sign of each flagged lane flipped (negation is exact: only the sign bit changes).
template <bool Lane0, bool Lane1, bool Lane2, bool Lane3>
inline F32x4 FlipSigns( F32x4 V ) noexcept
{
    return Shuffle < Lane0 ? 4 : 0, Lane1 ? 5 : 1, Lane2 ? 6 : 2, Lane3 ? 7 : 3 > ( V, -V );
}

// ---- 4x4 matrices --------------------------------------------------------------------------

// Columns A0..A3 applied to B: lane r is A0[r] * B[0] + A1[r] * B[1] + A2[r] * B[2] + A3[r] * B[3],
// added left to right.
inline F32x4 Apply4( F32x4 A0, F32x4 A1, F32x4 A2, F32x4 A3, F32x4 B ) noexcept
{
    F32x4 R = A0 * Splat<0>( B );
    R = R + A1 * Splat<1>( B );
    R = R + A2 * Splat<2>( B );
    return R + A3 * Splat<3>( B );
}

// Result = A * B; Result may not overlap A or B.
inline void Multiply4x4( const float* A, const float* B, float* Result ) noexcept
{
    const F32x4 A0 = Load( A );
    const F32x4 A1 = Load( A + 4 );
    const F32x4 A2 = Load( A + 8 );
    const F32x4 A3 = Load( A + 12 );
    Store( Result, Apply4( A0, A1, A2, A3, Load( B ) ) );
    Store( Result + 4, Apply4( A0, A1, A2, A3, Load( B + 4 ) ) );
    Store( Result + 8, Apply4( A0, A1, A2, A3, Load( B + 8 ) ) );
    Store( Result + 12, Apply4( A0, A1, A2, A3, Load( B + 12 ) ) );
}

// Result = M * V for a four-component V.
inline void Multiply4x4Vector( const float* M, const float* V, float* Result ) noexcept
{
    Store( Result, Apply4( Load( M ), Load( M + 4 ), Load( M + 8 ), Load( M + 12 ), Load( V ) ) );
}

// Columns 0-2 of M applied to three floats: lane r is M[r] V[0] + M[4 + r] V[1] + M[8 + r] V[2].
inline F32x4 Apply3( const float* M, const float* V ) noexcept
{
    F32x4 R = Load( M ) * Splat( V[0] );
    R = R + Load( M + 4 ) * Splat( V[1] );
    return R + Load( M + 8 ) * Splat( V[2] );
}

inline void Store3( float* Result, F32x4 V ) noexcept
{
    Result[0] = V[0];
    Result[1] = V[1];
    Result[2] = V[2];
}

// The point P (three floats) with w = 1: column 3 added as it is (M[12 + r] * 1).
inline void TransformPoint4x4( const float* M, const float* P, float* Result ) noexcept
{
    Store3( Result, Apply3( M, P ) + Load( M + 12 ) );
}

// The direction D with w = 0: column 3 times zero added.
inline void TransformDirection4x4( const float* M, const float* D, float* Result ) noexcept
{
    Store3( Result, Apply3( M, D ) + Load( M + 12 ) * Splat( 0.0f ) );
}

inline void Multiply4x4Scalar( const float* M, float S, float* Result ) noexcept
{
    const F32x4 Scale = Splat( S );
    Store( Result, Load( M ) * Scale );
    Store( Result + 4, Load( M + 4 ) * Scale );
    Store( Result + 8, Load( M + 8 ) * Scale );
    Store( Result + 12, Load( M + 12 ) * Scale );
}

inline void Transpose4x4( const float* M, float* Result ) noexcept
{
    const F32x4 C0 = Load( M );
    const F32x4 C1 = Load( M + 4 );
    const F32x4 C2 = Load( M + 8 );
    const F32x4 C3 = Load( M + 12 );
    const F32x4 Low02 = Shuffle<0, 4, 1, 5>( C0, C2 );
    const F32x4 Low13 = Shuffle<0, 4, 1, 5>( C1, C3 );
    const F32x4 High02 = Shuffle<2, 6, 3, 7>( C0, C2 );
    const F32x4 High13 = Shuffle<2, 6, 3, 7>( C1, C3 );
    Store( Result, Shuffle<0, 4, 1, 5>( Low02, Low13 ) );
    Store( Result + 4, Shuffle<2, 6, 3, 7>( Low02, Low13 ) );
    Store( Result + 8, Shuffle<0, 4, 1, 5>( High02, High13 ) );
    Store( Result + 12, Shuffle<2, 6, 3, 7>( High02, High13 ) );
}

// Columns 0-2 of R scaled by S[0], S[1], S[2] (all four elements each); column 3 is (T, 1).
inline void BuildTransform4x4( const float* T, const float* R, const float* S, float* Result ) noexcept
{
    Store( Result, Load( R ) * Splat( S[0] ) );
    Store( Result + 4, Load( R + 4 ) * Splat( S[1] ) );
    Store( Result + 8, Load( R + 8 ) * Splat( S[2] ) );
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

// Columns 0-2 of R scaled by S; column 3 is (T, 1).
inline void BuildTransform4x4( const float* T, const float* R, float S, float* Result ) noexcept
{
    const F32x4 Scale = Splat( S );
    Store( Result, Load( R ) * Scale );
    Store( Result + 4, Load( R + 4 ) * Scale );
    Store( Result + 8, Load( R + 8 ) * Scale );
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

// a0 b5 - a1 b4 + a2 b3 + a3 b2 - a4 b1 + a5 b0, the minors four at a time, the sum left to
// right lane by lane; aK, bK are the 2x2 minors of the column pairs 0-1 and 2-3 over the row
// pairs (0,1), (0,2), (0,3), (1,2), (1,3), (2,3).
inline float Determinant4x4( const float* M ) noexcept
{
    const F32x4 C0 = Load( M );
    const F32x4 C1 = Load( M + 4 );
    const F32x4 C2 = Load( M + 8 );
    const F32x4 C3 = Load( M + 12 );
    // (a0, a1, a2, a3) over the row pairs (0,1), (0,2), (0,3), (1,2), and the same for b.
    const auto Minors03 = []( F32x4 Left, F32x4 Right ) noexcept
    {
        return Swizzle<0, 0, 0, 1>( Left ) * Swizzle<1, 2, 3, 2>( Right ) -
               Swizzle<1, 2, 3, 2>( Left ) * Swizzle<0, 0, 0, 1>( Right );
    };
    const F32x4 A03 = Minors03( C0, C1 );
    const F32x4 B03 = Minors03( C2, C3 );
    // (a4, a5, b4, b5): m1 m7 - m3 m5, m2 m7 - m3 m6 and the same from columns 2 and 3.
    const F32x4 AB45 = Shuffle<1, 2, 5, 6>( C0, C2 ) * Shuffle<3, 3, 7, 7>( C1, C3 ) -
                       Shuffle<3, 3, 7, 7>( C0, C2 ) * Shuffle<1, 2, 5, 6>( C1, C3 );
    const F32x4 P = A03 * Shuffle<3, 2, 7, 6>( AB45, B03 ); // a0 b5, a1 b4, a2 b3, a3 b2
    const F32x4 Q = AB45 * Swizzle<1, 0, 1, 0>( B03 );      // a4 b1, a5 b0
    float Sum = P[0] - P[1];
    Sum = Sum + P[2];
    Sum = Sum + P[3];
    Sum = Sum - Q[0];
    return Sum + Q[1];
}

// Two adjugate elements at once, in double: lane-wise (X * P - Y * Q) + Z * R or
// (X * P - Y * Q) - Z * R.
inline F64x2 CofactorPair( F64x2 X, F64x2 P, F64x2 Y, F64x2 Q, F64x2 Z, F64x2 R ) noexcept
{
    return ( X * P - Y * Q ) + Z * R;
}

inline F64x2 CofactorPairMinus( F64x2 X, F64x2 P, F64x2 Y, F64x2 Q, F64x2 Z, F64x2 R ) noexcept
{
    return ( X * P - Y * Q ) - Z * R;
}

// Lanes (A[0], B[0], A[1], B[1]) of two double pairs, each rounded to float once, with
// f32x4.demote_f64x2_zero and one shuffle (intrinsics, in which no floating-point option plays a
// part): clang would narrow its own conversion of the pairs, whose upper halves the shuffle
// drops, to conversions lane by lane.
inline F32x4 InterleaveToFloats( F64x2 A, F64x2 B ) noexcept
{
    const v128_t LowA = wasm_f32x4_demote_f64x2_zero( __builtin_bit_cast( v128_t, A ) );
    const v128_t LowB = wasm_f32x4_demote_f64x2_zero( __builtin_bit_cast( v128_t, B ) );
    return Floats( wasm_i32x4_shuffle( LowA, LowB, 0, 4, 1, 5 ) );
}

// Lanes 0 and 1, or 2 and 3, of V in double (exactly).
inline F64x2 LowToDoubles( F32x4 V ) noexcept
{
    return __builtin_bit_cast( F64x2, wasm_f64x2_promote_low_f32x4( Bits( V ) ) );
}

inline F64x2 HighToDoubles( F32x4 V ) noexcept
{
    return LowToDoubles( Swizzle<2, 3, 2, 3>( V ) );
}

// (V[1], V[0]).
inline F64x2 SwapDoubles( F64x2 V ) noexcept
{
    const v128_t Lanes = __builtin_bit_cast( v128_t, V );
    return __builtin_bit_cast( F64x2, wasm_i64x2_shuffle( Lanes, Lanes, 1, 0 ) );
}

// The closed-form inverse with the cofactors in double, as the SSE2 kernel forms them (see
// there): element 4c + r paired with 4c + r + 2, Xr = (m[r], m[8 + r]), Yr = (m[4 + r],
// m[12 + r]) against the minors (bK, aK), each adjugate element rounded to float once; the
// determinant m0 adj[0] + m1 adj[4] + m2 adj[8] + m3 adj[12] left to right, the one reciprocal
// and the sixteen scalings in float.
TESK_FORCE_INLINE void Inverse4x4( const float* M, float* Result ) noexcept
{
    const F32x4 C0 = Load( M );
    const F32x4 C1 = Load( M + 4 );
    const F32x4 C2 = Load( M + 8 );
    const F32x4 C3 = Load( M + 12 );
    const F32x4 X01 = Shuffle<0, 4, 1, 5>( C0, C2 ); // m0 m8 m1 m9
    const F32x4 X23 = Shuffle<2, 6, 3, 7>( C0, C2 ); // m2 m10 m3 m11
    const F32x4 Y01 = Shuffle<0, 4, 1, 5>( C1, C3 );
    const F32x4 Y23 = Shuffle<2, 6, 3, 7>( C1, C3 );
    const F64x2 X0 = LowToDoubles( X01 );
    const F64x2 X1 = HighToDoubles( X01 );
    const F64x2 X2 = LowToDoubles( X23 );
    const F64x2 X3 = HighToDoubles( X23 );
    const F64x2 Y0 = LowToDoubles( Y01 );
    const F64x2 Y1 = HighToDoubles( Y01 );
    const F64x2 Y2 = LowToDoubles( Y23 );
    const F64x2 Y3 = HighToDoubles( Y23 );

    // (bK, aK) for the row pair (i, j).
    const auto Minors = []( F64x2 Xi, F64x2 Yi, F64x2 Xj, F64x2 Yj ) noexcept
    { return SwapDoubles( Xi * Yj - Xj * Yi ); };
    const F64x2 N0 = Minors( X0, Y0, X1, Y1 );
    const F64x2 N1 = Minors( X0, Y0, X2, Y2 );
    const F64x2 N2 = Minors( X0, Y0, X3, Y3 );
    const F64x2 N3 = Minors( X1, Y1, X2, Y2 );
    const F64x2 N4 = Minors( X1, Y1, X3, Y3 );
    const F64x2 N5 = Minors( X2, Y2, X3, Y3 );

    // Column c from the pairs (adj[4c], adj[4c + 2]) and (adj[4c + 1], adj[4c + 3]).
    const F32x4 A0 =
        InterleaveToFloats( CofactorPair( Y1, N5, Y2, N4, Y3, N3 ), CofactorPairMinus( X2, N4, X1, N5, X3, N3 ) );
    const F32x4 A1 =
        InterleaveToFloats( CofactorPairMinus( Y2, N2, Y0, N5, Y3, N1 ), CofactorPair( X0, N5, X2, N2, X3, N1 ) );
    const F32x4 A2 =
        InterleaveToFloats( CofactorPair( Y0, N4, Y1, N2, Y3, N0 ), CofactorPairMinus( X1, N2, X0, N4, X3, N0 ) );
    const F32x4 A3 =
        InterleaveToFloats( CofactorPairMinus( Y1, N1, Y0, N3, Y2, N0 ), CofactorPair( X0, N3, X1, N1, X2, N0 ) );

    float Determinant = C0[0] * A0[0];
    Determinant = Determinant + C0[1] * A1[0];
    Determinant = Determinant + C0[2] * A2[0];
    Determinant = Determinant + C0[3] * A3[0];
    const F32x4 Reciprocal = Splat( 1.0f / Determinant );
    Store( Result, A0 * Reciprocal );
    Store( Result + 4, A1 * Reciprocal );
    Store( Result + 8, A2 * Reciprocal );
    Store( Result + 12, A3 * Reciprocal );
}

// |A[i] - B[i]| <= Tolerance for all sixteen elements; a NaN difference fails. The result of
// the element-by-element scan, found without branches.
inline bool AlmostEqual4x4( const float* A, const float* B, float Tolerance ) noexcept
{
    typedef std::uint32_t U32x4 __attribute__( ( vector_size( 16 ) ) );
    const auto Passes = [Tolerance]( F32x4 Difference ) noexcept
    {
        const F32x4 Magnitude = __builtin_bit_cast( F32x4, __builtin_bit_cast( U32x4, Difference ) & 0x7FFFFFFFu );
        return Magnitude <= Splat( Tolerance );
    };
    const auto Pass = ( Passes( Load( A ) - Load( B ) ) & Passes( Load( A + 4 ) - Load( B + 4 ) ) ) &
                      ( Passes( Load( A + 8 ) - Load( B + 8 ) ) & Passes( Load( A + 12 ) - Load( B + 12 ) ) );
    return ( Pass[0] & Pass[1] & Pass[2] & Pass[3] ) != 0;
}

// ---- 3x3 matrices --------------------------------------------------------------------------

// Lanes 0-2 of C0, C1, C2 are columns 0, 1, 2 of the nine floats at M; nothing is read beyond
// M[8].
inline void Columns3x3( const float* M, F32x4& C0, F32x4& C1, F32x4& C2 ) noexcept
{
    const F32x4 L0 = Load( M );
    const F32x4 L1 = Load( M + 4 );
    const F32x4 L2 = Splat( M[8] );
    C0 = L0;
    C1 = Shuffle<3, 4, 5, 6>( L0, L1 );
    C2 = Shuffle<2, 3, 4, 7>( L1, L2 );
}

// Result[3c + r] = (A[r] B[3c] + A[3 + r] B[3c + 1]) + A[6 + r] B[3c + 2]; no overlap.
inline void Multiply3x3( const float* A, const float* B, float* Result ) noexcept
{
    F32x4 A0;
    F32x4 A1;
    F32x4 A2;
    Columns3x3( A, A0, A1, A2 );
    F32x4 B0;
    F32x4 B1;
    F32x4 B2;
    Columns3x3( B, B0, B1, B2 );
    const auto Column = [&]( F32x4 Bc ) noexcept
    { return ( A0 * Splat<0>( Bc ) + A1 * Splat<1>( Bc ) ) + A2 * Splat<2>( Bc ); };
    const F32x4 R0 = Column( B0 );
    const F32x4 R1 = Column( B1 );
    const F32x4 R2 = Column( B2 );
    Store( Result, Shuffle<0, 1, 2, 4>( R0, R1 ) );
    Store( Result + 4, Shuffle<1, 2, 4, 5>( R1, R2 ) );
    Result[8] = R2[2];
}

// ---- Quaternions (x, y, z, w) --------------------------------------------------------------

// The Hamilton product A * B: a.w b.? followed by one product per component of a's vector part,
// with a shuffle of b and a sign on b's lanes:
//   x = a.w b.x + a.x b.w + a.y b.z - a.z b.y
//   y = a.w b.y - a.x b.z + a.y b.w + a.z b.x
//   z = a.w b.z + a.x b.y - a.y b.x + a.z b.w
//   w = a.w b.w - a.x b.x - a.y b.y - a.z b.z
inline void QuaternionProduct( const float* A, const float* B, float* Result ) noexcept
{
    const F32x4 a = Load( A );
    const F32x4 b = Load( B );
    F32x4 R = Splat<3>( a ) * b;
    R = R + Splat<0>( a ) * FlipSigns<false, true, false, true>( Swizzle<3, 2, 1, 0>( b ) );
    R = R + Splat<1>( a ) * FlipSigns<false, false, true, true>( Swizzle<2, 3, 0, 1>( b ) );
    R = R + Splat<2>( a ) * FlipSigns<true, false, false, true>( Swizzle<1, 0, 3, 2>( b ) );
    Store( Result, R );
}

// The quaternion divided by Length in every component (four divisions, one instruction).
inline void DivideQuaternion( const float* Q, float Length, float* Result ) noexcept
{
    Store( Result, Load( Q ) / Splat( Length ) );
}

// The three floats of V divided by Length (three divisions, one instruction; the fourth lane
// divides a zero).
inline void DivideVector3( const float* V, float Length, float* Result ) noexcept
{
    Store3( Result, F32x4{ V[0], V[1], V[2], 0.0f } / Splat( Length ) );
}

// The rotation matrix of (x, y, z, w), column by column, each "2 (a + b)" formed as s + s:
//   diagonal  1 - 2 (y y + z z), 1 - 2 (x x + z z), 1 - 2 (x x + y y)
//   m1, m5, m6 = 2 (x y + w z), 2 (y z + w x), 2 (x z + w y)
//   m2, m3, m7 = 2 (x z - w y), 2 (x y - w z), 2 (y z - w x)
inline void RotationMatrix( const float* Q, float* Result ) noexcept
{
    const F32x4 V = Load( Q );
    const F32x4 Squares = V * V;
    const F32x4 Diagonal = Swizzle<1, 0, 0, 3>( Squares ) + Swizzle<2, 2, 1, 3>( Squares );
    const F32x4 D = Splat( 1.0f ) - ( Diagonal + Diagonal );
    const F32x4 Products = Swizzle<0, 1, 0, 3>( V ) * Swizzle<1, 2, 2, 3>( V ); // x y, y z, x z
    const F32x4 WProducts = Splat<3>( V ) * Swizzle<2, 0, 1, 3>( V );           // w z, w x, w y
    const F32x4 Plus = Products + WProducts;
    const F32x4 Minus = Swizzle<2, 0, 1, 3>( Products ) - Swizzle<2, 0, 1, 3>( WProducts );
    const F32x4 P = Plus + Plus;   // m1, m5, m6
    const F32x4 N = Minus + Minus; // m2, m3, m7
    Store( Result, Shuffle<0, 1, 4, 5>( Shuffle<0, 4, 0, 0>( D, P ), N ) );
    Store( Result + 4, Shuffle<0, 1, 2, 6>( Shuffle<1, 5, 6, 0>( D, P ), N ) );
    Result[8] = D[2];
}

// ---- Interpolation of quaternions ----------------------------------------------------------

// The rest of Nlerp once t is chosen: l = a s + b t lane by lane, its squared length summed
// across the lanes left to right, the square root, and l divided by it.
inline void NlerpFromFactors( F32x4 a, F32x4 b, float s, float t, float* Result ) noexcept
{
    const F32x4 l = a * Splat( s ) + b * Splat( t );
    const F32x4 Squares = l * l;
    const float Length = tesk::FloatSqrt( ( ( Squares[0] + Squares[1] ) + Squares[2] ) + Squares[3] );
    if ( tesk::IsZero( Length ) )
    {
        Store( Result, Splat( 0.0f ) );
        return;
    }
    Store( Result, l / Splat( Length ) );
}

// Nlerp: the products of the dot product in one instruction, summed across the lanes left to
// right; the choice of t a branch, as in the SSE2 kernel.
inline void Nlerp( const float* A, const float* B, float T, float* Result ) noexcept
{
    const F32x4 a = Load( A );
    const F32x4 b = Load( B );
    const F32x4 p = a * b;
    const float d = ( ( p[0] + p[1] ) + p[2] ) + p[3];
    const float s = 1.0f - T;
    if ( d < 0.0f )
    {
        NlerpFromFactors( a, b, s, -T, Result );
        return;
    }
    NlerpFromFactors( a, b, s, T, Result );
}

} // namespace tesk::simd128

#include "tesk_core/impl/StrictFloatEnd.h"
