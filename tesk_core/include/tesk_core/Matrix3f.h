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

    // Element (Row, Column), each 0 to 2, unchecked: m[3 * Column + Row], so ( 1, 2 ) is m[7].
    constexpr float& operator()( int Row, int Column ) noexcept { return m[3 * Column + Row]; }
    constexpr float operator()( int Row, int Column ) const noexcept { return m[3 * Column + Row]; }

    // Column C (0 to 2, unchecked): ( m[3C], m[3C + 1], m[3C + 2] ).
    constexpr CVector3f GetColumn( int C ) const noexcept { return CVector3f( m[3 * C], m[3 * C + 1], m[3 * C + 2] ); }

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

namespace impl
{
// The cofactors of M = ( ( a, b, c ), ( d, e, f ), ( g, h, i ) ) (row by row), C( r, c ) at
// index 3r + c. Each is one product minus another, the sign of an odd cofactor given by the order
// of the two products, never by negating a difference:
//   C00 = e i - f h   C01 = f g - d i   C02 = d h - e g
//   C10 = c h - b i   C11 = a i - c g   C12 = b g - a h
//   C20 = b f - c e   C21 = c d - a f   C22 = a e - b d
struct SCofactors3x3
{
    float C[9];

    explicit SCofactors3x3( const float* M ) noexcept
        : C{ Rounded( M[4] * M[8] ) - Rounded( M[7] * M[5] ), Rounded( M[7] * M[2] ) - Rounded( M[1] * M[8] ),
             Rounded( M[1] * M[5] ) - Rounded( M[4] * M[2] ), Rounded( M[6] * M[5] ) - Rounded( M[3] * M[8] ),
             Rounded( M[0] * M[8] ) - Rounded( M[6] * M[2] ), Rounded( M[3] * M[2] ) - Rounded( M[0] * M[5] ),
             Rounded( M[3] * M[7] ) - Rounded( M[6] * M[4] ), Rounded( M[6] * M[1] ) - Rounded( M[0] * M[7] ),
             Rounded( M[0] * M[4] ) - Rounded( M[3] * M[1] ) }
    {
    }

    // Expansion along the first column: ( a C00 + d C10 ) + g C20.
    float Determinant( const float* M ) const noexcept
    {
        return ( Rounded( M[0] * C[0] ) + Rounded( M[1] * C[3] ) ) + Rounded( M[2] * C[6] );
    }
};
} // namespace impl

// Expansion along the first column in the cofactors of CalcInverse (impl::SCofactors3x3):
// ( a ( e i - f h ) + d ( c h - b i ) ) + g ( b f - c e ), with M = ( ( a, b, c ), ( d, e, f ),
// ( g, h, i ) ) row by row. It is the determinant that CalcInverse( M ) divides by.
inline float CalcDeterminant( const CMatrix3f& M ) noexcept
{
    return impl::SCofactors3x3( M.m ).Determinant( M.m );
}

// The adjugate times 1 / determinant, with no test: the nine cofactors (impl::SCofactors3x3), the
// determinant from them as CalcDeterminant( M ), one division 1 / determinant, and each
// cofactor times that reciprocal: element ( r, c ) of the result is C( c, r ) * ( 1 / det ). A
// singular M gives infinities or NaNs.
inline CMatrix3f CalcInverse( const CMatrix3f& M ) noexcept
{
    const impl::SCofactors3x3 Cofactors( M.m );
    const float Reciprocal = tesk::Quotient( 1.0f, Cofactors.Determinant( M.m ) );
    // Element ( r, c ), at index 3c + r, is C( c, r ), which SCofactors3x3 keeps at 3c + r too.
    CMatrix3f Result;
    Result.m[0] = Cofactors.C[0] * Reciprocal;
    Result.m[1] = Cofactors.C[1] * Reciprocal;
    Result.m[2] = Cofactors.C[2] * Reciprocal;
    Result.m[3] = Cofactors.C[3] * Reciprocal;
    Result.m[4] = Cofactors.C[4] * Reciprocal;
    Result.m[5] = Cofactors.C[5] * Reciprocal;
    Result.m[6] = Cofactors.C[6] * Reciprocal;
    Result.m[7] = Cofactors.C[7] * Reciprocal;
    Result.m[8] = Cofactors.C[8] * Reciprocal;
    return Result;
}

// All nine elements equal in IEEE terms: -0 == +0, and a NaN makes the matrices unequal.
inline bool operator==( const CMatrix3f& A, const CMatrix3f& B ) noexcept
{
    for ( int k = 0; k < 9; ++k )
    {
        if ( !tesk::Equal( A.m[k], B.m[k] ) )
        {
            return false;
        }
    }
    return true;
}

inline bool operator!=( const CMatrix3f& A, const CMatrix3f& B ) noexcept
{
    return !( A == B );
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
using tesk::CalcDeterminant;
using tesk::CalcInverse;
using tesk::CMatrix3f;
using tesk::operator*;
using tesk::operator==;
using tesk::operator!=;
#endif

#include "tesk_core/impl/StrictFloatEnd.h"
