// CQuaternion: rotations as unit quaternions, vector part first (x, y, z), scalar part w last.
//
// Products are Hamilton products and compose right to left: (A * B) rotates by B, then by A.
// Every operation except FromTwoVectors takes its operand as given and does not renormalise.
#pragma once

#include "tesk_core/Matrix3f.h"
#include "tesk_core/Vector.h"
#include "tesk_core/impl/AngleSinCos.h"
#include "tesk_core/impl/Kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk
{

class CQuaternion
{
public:
    CVector4f vec4;

    CQuaternion() noexcept = default;
    constexpr explicit CQuaternion( const CVector4f& Vec4 ) noexcept : vec4( Vec4 ) {}
    constexpr CQuaternion( float X, float Y, float Z, float W ) noexcept : vec4( X, Y, Z, W ) {}

    static constexpr CQuaternion Identity() noexcept { return CQuaternion( 0.0f, 0.0f, 0.0f, 1.0f ); }

    // The shortest rotation turning the direction of From onto that of To; lengths do not matter.
    // Directions within 1e-6 (relative) of opposite get a half-turn about an axis chosen from
    // From alone. A zero From gives (0, 0, 0, 0).
    static CQuaternion FromTwoVectors( const CVector3f& From, const CVector3f& To ) noexcept
    {
        // 1e-6 as a float, bits 0x358637BD.
        constexpr float OppositeThreshold = 0x1.0c6f7ap-20f;
        const float g = tesk::FloatSqrt( Dot( From, From ) * Dot( To, To ) );
        const float w = Dot( From, To ) + g;
        CQuaternion q;
        if ( tesk::Greater( w, g * OppositeThreshold ) )
        {
            q = CQuaternion( CVector4f( Cross( From, To ), w ) );
        }
        else if ( tesk::Greater( tesk::FloatAbs( From.x ), tesk::FloatAbs( From.z ) ) )
        {
            q = CQuaternion( -From.y, From.x, 0.0f, 0.0f );
        }
        else
        {
            q = CQuaternion( 0.0f, -From.z, From.y, 0.0f );
        }
        return q.CalcNormalized();
    }

    // Half-angle form; Axis is not normalised.
    static CQuaternion FromAxisAngle( const CVector3f& Axis, float Angle ) noexcept
    {
        const float h = Angle * 0.5f;
        float s;
        float c;
        tesk::impl::AngleSinCos( h, s, c );
        return CQuaternion( Axis.x * s, Axis.y * s, Axis.z * s, c );
    }

    // Divides by the length; a zero length gives (0, 0, 0, 0), a NaN length propagates.
    CQuaternion CalcNormalized() const noexcept
    {
        const float Length = tesk::FloatSqrt(
            ( ( Rounded( vec4.x * vec4.x ) + Rounded( vec4.y * vec4.y ) ) + Rounded( vec4.z * vec4.z ) ) +
            Rounded( vec4.w * vec4.w ) );
        if ( tesk::IsZero( Length ) )
        {
            return CQuaternion( 0.0f, 0.0f, 0.0f, 0.0f );
        }
        CQuaternion Result;
        tesk::kernels::DivideQuaternion( Components(), Length, Result.Components() );
        return Result;
    }

    // The conjugate: the inverse of a unit quaternion.
    CQuaternion CalcInverse() const noexcept { return CQuaternion( -vec4.x, -vec4.y, -vec4.z, vec4.w ); }

    CVector3f CalcRotatedVector( const CVector3f& V ) const noexcept
    {
        const float x = vec4.x;
        const float y = vec4.y;
        const float z = vec4.z;
        const float w = vec4.w;
        const CVector3f c( ( Rounded( y * V.z ) - Rounded( z * V.y ) ) + Rounded( w * V.x ),
                           ( Rounded( z * V.x ) - Rounded( x * V.z ) ) + Rounded( w * V.y ),
                           ( Rounded( x * V.y ) - Rounded( y * V.x ) ) + Rounded( w * V.z ) );
        const CVector3f d( x + x, y + y, z + z );
        return CVector3f( V.x + ( Rounded( d.y * c.z ) - Rounded( d.z * c.y ) ),
                          V.y + ( Rounded( d.z * c.x ) - Rounded( d.x * c.z ) ),
                          V.z + ( Rounded( d.x * c.y ) - Rounded( d.y * c.x ) ) );
    }

    CMatrix3f CalcRotationMatrix() const noexcept
    {
        CMatrix3f Result;
        tesk::kernels::RotationMatrix( Components(), Result.m );
        return Result;
    }

    // x, y, z, w as an array, for the kernels.
    const float* Components() const noexcept { return &vec4.x; }
    float* Components() noexcept { return &vec4.x; }

    // ---- Interpolation, comparison and the rotation of a matrix ----------------------------

    // The rotation of a proper rotation matrix (defined below).
    static CQuaternion FromRotationMatrix( const CMatrix3f& M ) noexcept;
};

// Hamilton product, each component summed left to right.
inline CQuaternion operator*( const CQuaternion& A, const CQuaternion& B ) noexcept
{
    CQuaternion Result;
    tesk::kernels::QuaternionProduct( A.Components(), B.Components(), Result.Components() );
    return Result;
}

// ---- Interpolation, comparison and the rotation of a matrix --------------------------------

// ((A.x B.x + A.y B.y) + A.z B.z) + A.w B.w, in single precision.
inline float Dot( const CQuaternion& A, const CQuaternion& B ) noexcept
{
    return ( ( Rounded( A.vec4.x * B.vec4.x ) + Rounded( A.vec4.y * B.vec4.y ) ) + Rounded( A.vec4.z * B.vec4.z ) ) +
           Rounded( A.vec4.w * B.vec4.w );
}

// AlmostEqual( A.vec4, B.vec4 ): |a - b| <= 1e-5 for x, y, z, w in turn. Component by
// component: Q and -Q, the same rotation, are not almost equal.
inline bool AlmostEqual( const CQuaternion& A, const CQuaternion& B ) noexcept
{
    return AlmostEqual( A.vec4, B.vec4 );
}

// Every component equal as IEEE floats (x, y, z, w), on the bits (tesk::Equal, as CVector4f's ==):
// -0 equals +0, a NaN makes the quaternions unequal (to themselves too). Q and -Q, the same
// rotation, are unequal.
inline bool operator==( const CQuaternion& A, const CQuaternion& B ) noexcept
{
    return A.vec4 == B.vec4;
}

inline bool operator!=( const CQuaternion& A, const CQuaternion& B ) noexcept
{
    return !( A == B );
}

// The normalised linear interpolation from A (T = 0) to B (T = 1) along the shorter arc:
//   B' = -B where Dot( A, B ) < 0, else B; a Dot of +0 or -0 keeps B (both arcs are then
//   equally long);
//   N = ( A (1 - T) + B' T ).CalcNormalized(), in single precision: s = 1 - T, then each
//   component A.c s + B.c t with t = T, or t = -T for B' = -B (the bits of (-B.c) T).
// T = 0 gives A normalised and T = 1 gives B' normalised; T outside [0, 1] extrapolates along the
// line through A and B' before normalising. A sum of zero gives (0, 0, 0, 0), as CalcNormalized
// does. A NaN in A, B or T makes all four components NaN. On the kernels (tesk::kernels::Nlerp),
// whose choice of t is a branch: in a game's blends the arc mostly stays on one side.
inline CQuaternion Nlerp( const CQuaternion& A, const CQuaternion& B, float T ) noexcept
{
    CQuaternion Result;
    tesk::kernels::Nlerp( A.Components(), B.Components(), T, Result.Components() );
    return Result;
}

namespace impl
{
// acos( c )^2 / (1 - c) on [0, 1] (2 at c = 1): the polynomial of degree 7 nearest to it in the
// Chebyshev sense, within 1.2e-7 (a relative error below 6e-8). Estrin's scheme in double
// precision, with q0 .. q7 the coefficients from the constant up:
//   c2 = c c; c4 = c2 c2;
//   ( (q0 + q1 c) + (q2 + q3 c) c2 ) + ( (q4 + q5 c) + (q6 + q7 c) c2 ) c4.
inline double SlerpAngleSquaredRatio( double c ) noexcept
{
    const double c2 = c * c;
    const double c4 = c2 * c2;
    const double a0 = 0x1.3bd3cb9c0e395p+1 + Rounded( -0x1.592d9fba99fdep-1 * c );
    const double a1 = 0x1.4d498888e6e58p-2 + Rounded( -0x1.8f46f51037657p-3 * c );
    const double a2 = 0x1.f8924defadf54p-4 + Rounded( -0x1.18e0c219dc515p-4 * c );
    const double a3 = 0x1.b4746223c3850p-6 + Rounded( -0x1.47363d8b8dedbp-8 * c );
    const double b0 = a0 + Rounded( a1 * c2 );
    const double b1 = a2 + Rounded( a3 * c2 );
    return b0 + Rounded( b1 * c4 );
}

// sin( sqrt( z ) ) / sqrt( z ) on [0, pi^2] (1 at z = 0): the polynomial of degree 6 nearest to
// it in the Chebyshev sense, within 7.5e-10. Estrin's scheme in double precision, with s0 .. s6
// the coefficients from the constant up:
//   z2 = z z; z4 = z2 z2;
//   ( (s0 + s1 z) + (s2 + s3 z) z2 ) + ( (s4 + s5 z) + s6 z2 ) z4.
inline double SlerpSineRatio( double z ) noexcept
{
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double a0 = 0x1.fffffff98f378p-1 + Rounded( -0x1.555554556e3c0p-3 * z );
    const double a1 = 0x1.1110f716798f9p-7 + Rounded( -0x1.a0160aeedca7ep-13 * z );
    const double a2 = 0x1.71944a405bcf1p-19 + Rounded( -0x1.a8d4818b3647ep-26 * z );
    const double b0 = a0 + Rounded( a1 * z2 );
    const double b1 = a2 + Rounded( 0x1.2b52798ea3b46p-33 * z2 );
    return b0 + Rounded( b1 * z4 );
}

// sqrt( z ) / sin( sqrt( z ) ) on [0, pi^2 / 4] (1 at z = 0), the reciprocal of the above: the
// polynomial of degree 7 nearest to it in the Chebyshev sense, within 3.8e-9. Estrin's scheme in
// double precision as for SlerpAngleSquaredRatio, with h0 .. h7.
inline double SlerpInverseSineRatio( double z ) noexcept
{
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double a0 = 0x1.ffffffe7bd813p-1 + Rounded( 0x1.555568f589fcep-3 * z );
    const double a1 = 0x1.3e8ebe42536afp-6 + Rounded( 0x1.0d3eee8659f7ep-9 * z );
    const double a2 = 0x1.abb505646a7dap-13 + Rounded( 0x1.b91117211294ep-16 * z );
    const double a3 = -0x1.173badadc9612p-31 + Rounded( 0x1.64ef6f7017d9dp-21 * z );
    const double b0 = a0 + Rounded( a1 * z2 );
    const double b1 = a2 + Rounded( a3 * z2 );
    return b0 + Rounded( b1 * z4 );
}
} // namespace impl

namespace impl
{
// T, negated where D < 0: the factor of B in Slerp's interpolation along the shorter arc. T times
// the sign of D + 0 (which turns -0 into +0), through copysign: no comparison, which compilers
// may make a branch that mispredicts on every other pair. A NaN D makes every component of the
// interpolation NaN whichever sign it has.
inline float TowardShorterArc( float D, float T ) noexcept
{
    return T * std::copysign( 1.0f, D + 0.0f );
}

// A a + B b, each component in single precision.
inline CQuaternion Combine( const CQuaternion& A, float a, const CQuaternion& B, float b ) noexcept
{
    return CQuaternion(
        Rounded( A.vec4.x * a ) + Rounded( B.vec4.x * b ), Rounded( A.vec4.y * a ) + Rounded( B.vec4.y * b ),
        Rounded( A.vec4.z * a ) + Rounded( B.vec4.z * b ), Rounded( A.vec4.w * a ) + Rounded( B.vec4.w * b ) );
}
} // namespace impl

// The spherical linear interpolation from A (T = 0) to B (T = 1) along the shorter arc, for
// unit quaternions:
//   Slerp( A, B, T ) = ( sin( (1 - T) theta ) A + sin( T theta ) B' ) / sin( theta ),
// with B' = -B where Dot( A, B ) < 0, else B (a Dot of +0 or -0 keeps B: both arcs are then
// equally long), and theta in [0, pi/2] the angle between A and B', cos( theta ) = |Dot( A, B )|.
// Every component is within 2e-6 of that exact interpolation of the given floats, for T in
// [-1, 2] and every pair of unit quaternions (equal, close, orthogonal and antipodal ones).
//
// No angle and no sine is formed: with z = theta^2 and S( z ) = sin( sqrt( z ) ) / sqrt( z ),
// sin( T theta ) / sin( theta ) = T S( T^2 z ) / S( z ), where 1 / S( z ) lies in [1, pi/2]:
// no square root, no division and no digits lost where theta is small (acos of a rounded cosine
// near 1 loses half of them; the coefficients depend on the cosine with a slope below 0.4, so the
// rounding of Dot moves them by less than 1e-7). In this order:
//   d = Dot( A, B ); t = T, or -T where d < 0 (for B' = -B); s = 1 - T;
//   where |d| >= 1 - 2^-24 (theta below about 3.5e-4 as far as the rounded Dot tells, or inputs
//   a little longer than unit), the linear interpolation A.c s + B.c t, each component in single
//   precision (within theta^2 of the spherical one);
//   else in double precision, with c = |d|:
//     z = (1 - c) Q( c ), Q the polynomial of impl::SlerpAngleSquaredRatio;
//     H = H( z ), the polynomial of impl::SlerpInverseSineRatio;
//     c0 = S( (s s) z ) (s H); c1 = S( (t t) z ) (t H), S the polynomial of impl::SlerpSineRatio;
//   and in single precision each component A.c c0 + B.c c1, with c0 and c1 rounded to floats.
// S( z ) H( z ) is within 6e-9 of 1, so T = 0 gives A and T = 1 gives B' exactly (c0 and c1 round
// to 1 and 0, or 0 and +-1), but that a zero component may change its sign. Farther out than
// [-1, 2], T takes S off the range it was fitted on (T^2 z beyond pi^2) and the result off the
// sphere. A NaN in A, B or T makes all four components NaN, an infinite T each component infinite
// or NaN. The two branches, for close pairs of either sign, are the path of a chain of
// interpolations towards a target once it has come close.
TESK_INLINE_HOT CQuaternion Slerp( const CQuaternion& A, const CQuaternion& B, float T ) noexcept
{
    const float d = Dot( A, B );
    const float s = 1.0f - T;
    // d in [1 - 2^-24, infinity] or in [-infinity, -(1 - 2^-24)], on the bits (a NaN is neither).
    // Each sign its own branch, so that the choice of arc is no data dependence there.
    const std::uint32_t Bits = tesk::FloatBits( d );
    if ( Bits - 0x3F7FFFFFu <= 0x7F800000u - 0x3F7FFFFFu )
    {
        return impl::Combine( A, s, B, T );
    }
    if ( Bits - 0xBF7FFFFFu <= 0xFF800000u - 0xBF7FFFFFu )
    {
        return impl::Combine( A, s, B, -T );
    }
    const float t = impl::TowardShorterArc( d, T );
    const double c = std::fabs( static_cast<double>( d ) );
    const double z = ( 1.0 - c ) * impl::SlerpAngleSquaredRatio( c );
    const double ds = static_cast<double>( s );
    const double dt = static_cast<double>( t );
    const double H = impl::SlerpInverseSineRatio( z );
    const float c0 = static_cast<float>( impl::SlerpSineRatio( ( ds * ds ) * z ) * ( ds * H ) );
    const float c1 = static_cast<float>( impl::SlerpSineRatio( ( dt * dt ) * z ) * ( dt * H ) );
    return impl::Combine( A, c0, B, c1 );
}

namespace impl
{
// The float's bits as a signed integer in the order of the values, both zeros 0; NaNs beyond the
// infinities on the side of their sign.
inline std::int32_t OrderedFloatKey( float A ) noexcept
{
    const std::uint32_t Bits = tesk::FloatBits( A );
    const std::uint32_t Magnitude = Bits & 0x7FFFFFFFu;
    const std::uint32_t Sign = 0u - ( Bits >> 31 );
    return static_cast<std::int32_t>( ( Magnitude ^ Sign ) - Sign );
}
} // namespace impl

// Shepperd's method: the rotation of a proper rotation matrix M, from the largest of 4 w^2,
// 4 x^2, 4 y^2, 4 z^2 (1 + the trace, or 1 + 2 M(i, i) - the trace), so that the one division is
// by at least 1. With m_rc = M( r, c ) = M.m[3c + r], in single precision, in this order:
//   Trace = (m00 + m11) + m22;
//   where Trace > 0:                    r = sqrt( Trace + 1 ) (2 |w|), f = 0.5 / r,
//     ( (m21 - m12) f, (m02 - m20) f, (m10 - m01) f, r 0.5 );
//   else where m00 >= m11 and m00 >= m22: r = sqrt( ((m00 - m11) - m22) + 1 ), f = 0.5 / r,
//     ( r 0.5, (m01 + m10) f, (m02 + m20) f, (m21 - m12) f );
//   else where m11 >= m22:               r = sqrt( ((m11 - m22) - m00) + 1 ), f = 0.5 / r,
//     ( (m01 + m10) f, r 0.5, (m12 + m21) f, (m02 - m20) f );
//   else:                                r = sqrt( ((m22 - m00) - m11) + 1 ), f = 0.5 / r,
//     ( (m02 + m20) f, (m12 + m21) f, r 0.5, (m10 - m01) f ).
// The chosen component comes out positive. For a rotation matrix of a unit quaternion Q,
// FromRotationMatrix( Q.CalcRotationMatrix() ) is Q or -Q within 2e-6 in every component. Any
// other finite matrix gives a finite quaternion (r >= 1 in every branch). The comparisons are on
// the bits (impl::OrderedFloatKey), so NaNs take the same branch in every unit: a NaN on the
// diagonal makes all four components NaN, one elsewhere the components computed from it.
TESK_INLINE_HOT CQuaternion CQuaternion::FromRotationMatrix( const CMatrix3f& M ) noexcept
{
    const float m00 = M.m[0];
    const float m10 = M.m[1];
    const float m20 = M.m[2];
    const float m01 = M.m[3];
    const float m11 = M.m[4];
    const float m21 = M.m[5];
    const float m02 = M.m[6];
    const float m12 = M.m[7];
    const float m22 = M.m[8];
    const float Trace = ( m00 + m11 ) + m22;
    if ( impl::OrderedFloatKey( Trace ) > 0 )
    {
        const float r = tesk::FloatSqrt( Trace + 1.0f );
        const float f = 0.5f / r;
        return CQuaternion( ( m21 - m12 ) * f, ( m02 - m20 ) * f, ( m10 - m01 ) * f, r * 0.5f );
    }
    const std::int32_t K00 = impl::OrderedFloatKey( m00 );
    const std::int32_t K11 = impl::OrderedFloatKey( m11 );
    const std::int32_t K22 = impl::OrderedFloatKey( m22 );
    if ( K00 >= K11 && K00 >= K22 )
    {
        const float r = tesk::FloatSqrt( ( ( m00 - m11 ) - m22 ) + 1.0f );
        const float f = 0.5f / r;
        return CQuaternion( r * 0.5f, ( m01 + m10 ) * f, ( m02 + m20 ) * f, ( m21 - m12 ) * f );
    }
    if ( K11 >= K22 )
    {
        const float r = tesk::FloatSqrt( ( ( m11 - m22 ) - m00 ) + 1.0f );
        const float f = 0.5f / r;
        return CQuaternion( ( m01 + m10 ) * f, r * 0.5f, ( m12 + m21 ) * f, ( m02 - m20 ) * f );
    }
    const float r = tesk::FloatSqrt( ( ( m22 - m00 ) - m11 ) + 1.0f );
    const float f = 0.5f / r;
    return CQuaternion( ( m02 + m20 ) * f, ( m12 + m21 ) * f, r * 0.5f, ( m10 - m01 ) * f );
}

} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::CQuaternion;
using tesk::operator*;
// Again after the quaternion's overloads, which the earlier using-declarations do not bring.
using tesk::AlmostEqual;
using tesk::Dot;
using tesk::Nlerp;
using tesk::operator==;
using tesk::operator!=;
using tesk::Slerp;
#endif

#include "tesk_core/impl/StrictFloatEnd.h"
