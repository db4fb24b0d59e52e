// CMatrix3f: a 3x3 float matrix for rotations.
//
// Stored column by column: element (row r, column c) is m[3c + r]. Vectors are columns,
// multiplied on the right (M * v); in A * B, B is applied first.
#pragma once

#include "tesk_core/Vector.h"
#include "tesk_core/impl/AngleSinCos.h"
#include "tesk_core/impl/Kernels.h"

#include <cmath>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk
{

class CMatrix3f
{
public:
    float m[9];

    // The zero matrix.
    constexpr CMatrix3f() noexcept : m{} {}

    static constexpr CMatrix3f Identity() noexcept
    {
        CMatrix3f Result;
        Result.m[0] = 1.0f;
        Result.m[4] = 1.0f;
        Result.m[8] = 1.0f;
        return Result;
    }

    // Right-handed rotation by Angle (radians, the full angle) about Axis, which is taken as
    // given: it is not normalised.
    static CMatrix3f FromAxisAngle( const CVector3f& Axis, float Angle ) noexcept
    {
        const float x = Axis.x;
        const float y = Axis.y;
        const float z = Axis.z;
        float s;
        float c;
        tesk::impl::AngleSinCos( Angle, s, c );
        const float t = 1.0f - c;
        CMatrix3f Result;
        Result.m[0] = Rounded( ( x * x ) * t ) + c;
        Result.m[1] = Rounded( z * s ) + Rounded( ( x * y ) * t );
        Result.m[2] = Rounded( ( x * z ) * t ) - Rounded( y * s );
        Result.m[3] = Rounded( ( x * y ) * t ) - Rounded( z * s );
        Result.m[4] = Rounded( ( y * y ) * t ) + c;
        Result.m[5] = Rounded( x * s ) + Rounded( ( y * z ) * t );
        Result.m[6] = Rounded( y * s ) + Rounded( ( x * z ) * t );
        Result.m[7] = Rounded( ( y * z ) * t ) - Rounded( x * s );
        Result.m[8] = Rounded( ( z * z ) * t ) + c;
        return Result;
    }

    CMatrix3f CalcTranspose() const noexcept
    {
        CMatrix3f Result;
        Result.m[0] = m[0];
        Result.m[1] = m[3];
        Result.m[2] = m[6];
        Result.m[3] = m[1];
        Result.m[4] = m[4];
        Result.m[5] = m[7];
        Result.m[6] = m[2];
        Result.m[7] = m[5];
        Result.m[8] = m[8];
        return Result;
    }
};

// (A * B)[3c + r] = (A[r] * B[3c] + A[3 + r] * B[3c + 1]) + A[6 + r] * B[3c + 2].
inline CMatrix3f operator*( const CMatrix3f& A, const CMatrix3f& B ) noexcept
{
    CMatrix3f Result;
    tesk::kernels::Multiply3x3( A.m, B.m, Result.m );
    return Result;
}

inline CVector3f operator*( const CMatrix3f& M, const CVector3f& V ) noexcept
{
    return CVector3f( ( Rounded( M.m[0] * V.x ) + Rounded( M.m[3] * V.y ) ) + Rounded( M.m[6] * V.z ),
                      ( Rounded( M.m[1] * V.x ) + Rounded( M.m[4] * V.y ) ) + Rounded( M.m[7] * V.z ),
                      ( Rounded( M.m[2] * V.x ) + Rounded( M.m[5] * V.y ) ) + Rounded( M.m[8] * V.z ) );
}

// Row by row at tesk::AlmostEqualTolerance; stops at the first element out of tolerance.
inline bool AlmostEqual( const CMatrix3f& A, const CMatrix3f& B ) noexcept
{
    for ( int r = 0; r < 3; ++r )
    {
        for ( int c = 0; c < 3; ++c )
        {
            if ( !AlmostEqual( A.m[3 * c + r], B.m[3 * c + r], tesk::AlmostEqualTolerance ) )
            {
                return false;
            }
        }
    }
    return true;
}

} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::AlmostEqual;
using tesk::CMatrix3f;
using tesk::operator*;
#endif

#include "tesk_core/impl/StrictFloatEnd.h"
