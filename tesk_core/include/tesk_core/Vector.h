// CVector3f, CVector4f and the AlmostEqual comparisons of scalars and vectors.
//
// All arithmetic is single precision in the order written: sums of three products add the first
// two, then the third. Nothing here is fused into multiply-add or touched by fast-math, whatever
// the including unit is built with (impl/StrictFloatBegin.h), so results are identical on
// every compiler.
#pragma once

#include "tesk_core/impl/Config.h"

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
};

inline CVector3f operator-( const CVector3f& A ) noexcept
{
    return CVector3f( -A.x, -A.y, -A.z );
}

inline CVector3f operator+( const CVector3f& A, const CVector3f& B ) noexcept
{
    return CVector3f( A.x + B.x, A.y + B.y, A.z + B.z );
}

inline CVector3f operator*( const CVector3f& A, float S ) noexcept
{
    return CVector3f( A.x * S, A.y * S, A.z * S );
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
using tesk::Cross;
using tesk::CVector3f;
using tesk::CVector4f;
using tesk::Dot;
using tesk::operator-;
using tesk::operator+;
using tesk::operator*;
#endif

#include "tesk_core/impl/StrictFloatEnd.h"
