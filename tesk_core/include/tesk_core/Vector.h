// CVector3f, CVector4f and the AlmostEqual comparisons of scalars and vectors.
//
// All arithmetic is single precision in the order written: sums of three products add the first
// two, then the third (of four, the fourth after that). Nothing here is fused into multiply-add
// or touched by fast-math, whatever the including unit is built with
// (impl/StrictFloatBegin.h), so results are identical on every compiler. Division by a scalar
// divides each component (the IEEE quotient), never multiplies by a reciprocal. == and != are
// IEEE comparisons of each component (-0 equals +0, a NaN equals nothing), decided on the bits,
// so that they hold in a unit built with -ffinite-math-only too.
#pragma once

#include "tesk_core/impl/Config.h"
#include "tesk_core/impl/Kernels.h"

#include <cmath>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk
{
// 1e-5 as a float (bits 0x3727C5AC, just under 0.00001): the fixed tolerance of every
// two-argument AlmostEqual. Written in hex so that no compiler can round it differently.
constexpr float AlmostEqualTolerance = 0x1.4f8b58p-17f;

class CVector3f
{
public:
    float x;
    float y;
    float z;

    CVector3f() noexcept = default;
    constexpr CVector3f( float X, float Y, float Z ) noexcept : x( X ), y( Y ), z( Z ) {}

    // (x x + y y) + z z, as Dot( V, V ).
    float CalcLengthSquared() const noexcept { return ( Rounded( x * x ) + Rounded( y * y ) ) + Rounded( z * z ); }

    // sqrt( CalcLengthSquared() ), correctly rounded.
    float CalcLength() const noexcept { return tesk::FloatSqrt( CalcLengthSquared() ); }

    // Each component divided by CalcLength(). A zero length (the zero vector, or components so
    // small that their squares are zero) gives (0, 0, 0), not NaNs; a NaN length propagates.
    // Components below about 1e-19 have denormal squares, whose few digits leave the result
    // some way off unit length; a squared length that overflows (a component beyond about
    // 1.8e19) is infinite, and the components then become 0 or NaN.
    CVector3f CalcNormalized() const noexcept
    {
        const float Length = CalcLength();
        if ( tesk::IsZero( Length ) )
        {
            return CVector3f( 0.0f, 0.0f, 0.0f );
        }
        // The three divisions in one instruction where the kernels have one.
        CVector3f Result;
        tesk::kernels::DivideVector3( reinterpret_cast<const float*>( this ), Length,
                                      reinterpret_cast<float*>( &Result ) );
        return Result;
    }

    // Component by component: x = x + W.x, and so on.
    CVector3f& operator+=( const CVector3f& W ) noexcept
    {
        x = x + W.x;
        y = y + W.y;
        z = z + W.z;
        return *this;
    }
    CVector3f& operator-=( const CVector3f& W ) noexcept
    {
        x = x - W.x;
        y = y - W.y;
        z = z - W.z;
        return *this;
    }
    CVector3f& operator*=( float S ) noexcept
    {
        x = x * S;
        y = y * S;
        z = z * S;
        return *this;
    }
    // Three divisions.
    CVector3f& operator/=( float S ) noexcept
    {
        x = tesk::Quotient( x, S );
        y = tesk::Quotient( y, S );
        z = tesk::Quotient( z, S );
        return *this;
    }
};

// x, y, z, w in this order; xyz is the same storage as x, y, z seen as a CVector3f.
class CVector4f
{
public:
    // An anonymous struct in a union: a common extension (standard C++ has only anonymous
    // unions), quiet here for each compiler.
#if defined( __clang__ )
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wnested-anon-types"
#pragma clang diagnostic ignored "-Wgnu-anonymous-struct"
#elif defined( _MSC_VER )
#pragma warning( push )
#pragma warning( disable : 4201 ) // nameless struct/union
#endif
    union
    {
        // Shares its common initial sequence with CVector3f, so either member may be read.
#if defined( __GNUC__ )
        __extension__
#endif
            struct
        {
            float x;
            float y;
            float z;
        };
        CVector3f xyz;
    };
#if defined( __clang__ )
#pragma clang diagnostic pop
#elif defined( _MSC_VER )
#pragma warning( pop )
#endif
    float w;

    CVector4f() noexcept = default;
    constexpr CVector4f( const CVector3f& V, float W ) noexcept : xyz( V ), w( W )
    {
    }
    constexpr CVector4f( float X, float Y, float Z, float W ) noexcept : xyz( X, Y, Z ), w( W )
    {
    }

    // Component by component, w included: x = x + V.x, and so on.
    CVector4f& operator+=( const CVector4f& V ) noexcept
    {
        x = x + V.x;
        y = y + V.y;
        z = z + V.z;
        w = w + V.w;
        return *this;
    }
    CVector4f& operator-=( const CVector4f& V ) noexcept
    {
        x = x - V.x;
        y = y - V.y;
        z = z - V.z;
        w = w - V.w;
        return *this;
    }
    CVector4f& operator*=( float S ) noexcept
    {
        x = x * S;
        y = y * S;
        z = z * S;
        w = w * S;
        return *this;
    }
    // Four divisions.
    CVector4f& operator/=( float S ) noexcept
    {
        x = tesk::Quotient( x, S );
        y = tesk::Quotient( y, S );
        z = tesk::Quotient( z, S );
        w = tesk::Quotient( w, S );
        return *this;
    }
};

inline CVector3f operator-( const CVector3f& A ) noexcept
{
    return CVector3f( -A.x, -A.y, -A.z );
}

inline CVector3f operator+( const CVector3f& A, const CVector3f& B ) noexcept
{
    return CVector3f( A.x + B.x, A.y + B.y, A.z + B.z );
}

inline CVector3f operator-( const CVector3f& A, const CVector3f& B ) noexcept
{
    return CVector3f( A.x - B.x, A.y - B.y, A.z - B.z );
}

inline CVector3f operator*( const CVector3f& A, float S ) noexcept
{
    return CVector3f( A.x * S, A.y * S, A.z * S );
}

// The same products as V * S.
inline CVector3f operator*( float S, const CVector3f& V ) noexcept
{
    return CVector3f( V.x * S, V.y * S, V.z * S );
}

// (V.x / S, V.y / S, V.z / S): three divisions.
inline CVector3f operator/( const CVector3f& V, float S ) noexcept
{
    return CVector3f( tesk::Quotient( V.x, S ), tesk::Quotient( V.y, S ), tesk::Quotient( V.z, S ) );
}

// Every component equal in IEEE terms: -0 == +0, and a NaN makes the vectors unequal.
inline bool operator==( const CVector3f& A, const CVector3f& B ) noexcept
{
    return tesk::Equal( A.x, B.x ) && tesk::Equal( A.y, B.y ) && tesk::Equal( A.z, B.z );
}

inline bool operator!=( const CVector3f& A, const CVector3f& B ) noexcept
{
    return !( A == B );
}

inline float Dot( const CVector3f& A, const CVector3f& B ) noexcept
{
    return ( Rounded( A.x * B.x ) + Rounded( A.y * B.y ) ) + Rounded( A.z * B.z );
}

inline CVector3f Cross( const CVector3f& A, const CVector3f& B ) noexcept
{
    return CVector3f( Rounded( A.y * B.z ) - Rounded( A.z * B.y ), Rounded( A.z * B.x ) - Rounded( A.x * B.z ),
                      Rounded( A.x * B.y ) - Rounded( A.y * B.x ) );
}

// ( A - B ).CalcLength(): the differences first, then (dx dx + dy dy) + dz dz and its square root.
inline float CalcDistance( const CVector3f& A, const CVector3f& B ) noexcept
{
    return ( A - B ).CalcLength();
}

// A + ( B - A ) * T, per component: the difference, its product with T, then the sum. T = 0 gives
// A; T = 1 gives B only where B - A is exact (1e8 to 1 gives 0, not 1).
inline CVector3f Lerp( const CVector3f& A, const CVector3f& B, float T ) noexcept
{
    return CVector3f( A.x + Rounded( ( B.x - A.x ) * T ), A.y + Rounded( ( B.y - A.y ) * T ),
                      A.z + Rounded( ( B.z - A.z ) * T ) );
}

// ---- CVector4f ------------------------------------------------------------------------------

inline CVector4f operator-( const CVector4f& A ) noexcept
{
    return CVector4f( -A.x, -A.y, -A.z, -A.w );
}

inline CVector4f operator+( const CVector4f& A, const CVector4f& B ) noexcept
{
    return CVector4f( A.x + B.x, A.y + B.y, A.z + B.z, A.w + B.w );
}

inline CVector4f operator-( const CVector4f& A, const CVector4f& B ) noexcept
{
    return CVector4f( A.x - B.x, A.y - B.y, A.z - B.z, A.w - B.w );
}

inline CVector4f operator*( const CVector4f& V, float S ) noexcept
{
    return CVector4f( V.x * S, V.y * S, V.z * S, V.w * S );
}

// The same products as V * S.
inline CVector4f operator*( float S, const CVector4f& V ) noexcept
{
    return CVector4f( V.x * S, V.y * S, V.z * S, V.w * S );
}

// Four divisions.
inline CVector4f operator/( const CVector4f& V, float S ) noexcept
{
    return CVector4f( tesk::Quotient( V.x, S ), tesk::Quotient( V.y, S ), tesk::Quotient( V.z, S ),
                      tesk::Quotient( V.w, S ) );
}

// x, y, z and w equal in IEEE terms: -0 == +0, and a NaN makes the vectors unequal.
inline bool operator==( const CVector4f& A, const CVector4f& B ) noexcept
{
    return tesk::Equal( A.x, B.x ) && tesk::Equal( A.y, B.y ) && tesk::Equal( A.z, B.z ) && tesk::Equal( A.w, B.w );
}

inline bool operator!=( const CVector4f& A, const CVector4f& B ) noexcept
{
    return !( A == B );
}

// ((A.x B.x + A.y B.y) + A.z B.z) + A.w B.w.
inline float Dot( const CVector4f& A, const CVector4f& B ) noexcept
{
    return ( ( Rounded( A.x * B.x ) + Rounded( A.y * B.y ) ) + Rounded( A.z * B.z ) ) + Rounded( A.w * B.w );
}

// |A - B| <= Tolerance, absolute. A NaN difference (a NaN input, or two equal infinities) fails.
inline bool AlmostEqual( float A, float B, float Tolerance ) noexcept
{
    return tesk::LessEqualAbs( A - B, Tolerance );
}

// Component by component, x first, at tesk::AlmostEqualTolerance; stops at the first failure.
inline bool AlmostEqual( const CVector3f& A, const CVector3f& B ) noexcept
{
    return AlmostEqual( A.x, B.x, tesk::AlmostEqualTolerance ) && AlmostEqual( A.y, B.y, tesk::AlmostEqualTolerance ) &&
           AlmostEqual( A.z, B.z, tesk::AlmostEqualTolerance );
}

inline bool AlmostEqual( const CVector4f& A, const CVector4f& B ) noexcept
{
    return AlmostEqual( A.x, B.x, tesk::AlmostEqualTolerance ) && AlmostEqual( A.y, B.y, tesk::AlmostEqualTolerance ) &&
           AlmostEqual( A.z, B.z, tesk::AlmostEqualTolerance ) && AlmostEqual( A.w, B.w, tesk::AlmostEqualTolerance );
}

} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::AlmostEqual;
using tesk::CalcDistance;
using tesk::Cross;
using tesk::CVector3f;
using tesk::CVector4f;
using tesk::Dot;
using tesk::Lerp;
using tesk::operator-;
using tesk::operator+;
using tesk::operator*;
using tesk::operator/;
using tesk::operator==;
using tesk::operator!=;
#endif

#include "tesk_core/impl/StrictFloatEnd.h"
