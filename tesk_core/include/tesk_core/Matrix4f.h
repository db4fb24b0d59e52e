// CMatrix4f: a 4x4 float matrix, the engine's affine transform.
//
// Stored column by column: element (row r, column c) is m[4c + r]. Vectors are columns,
// multiplied on the right (M * v); in A * B, B is applied first. An affine transform keeps
// rotation and scale in rows 0-2 of columns 0-2, the translation in m[12], m[13], m[14], and
// (0, 0, 0, 1) as its fourth row.
#pragma once

#include "tesk_core/Matrix3f.h"
#include "tesk_core/Quaternion.h"
#include "tesk_core/Vector.h"
#include "tesk_core/impl/Kernels.h"

#include <cmath>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk
{

class CMatrix4f;

CMatrix4f operator*( const CMatrix4f& A, const CMatrix4f& B ) noexcept;
CMatrix4f operator*( const CMatrix4f& M, float S ) noexcept;

class CMatrix4f
{
public:
    float m[16];

    // The zero matrix.
    constexpr CMatrix4f() noexcept : m{} {}

    // L in the upper-left 3x3 block, T in column 3, (0, 0, 0, 1) as the fourth row.
    constexpr explicit CMatrix4f( const CMatrix3f& L, const CVector3f& T = CVector3f( 0.0f, 0.0f, 0.0f ) ) noexcept
        : m{ L.m[0], L.m[1], L.m[2], 0.0f, L.m[3], L.m[4], L.m[5], 0.0f,
             L.m[6], L.m[7], L.m[8], 0.0f, T.x,    T.y,    T.z,    1.0f }
    {
    }

    static constexpr CMatrix4f Identity() noexcept
    {
        CMatrix4f Result;
        Result.m[0] = 1.0f;
        Result.m[5] = 1.0f;
        Result.m[10] = 1.0f;
        Result.m[15] = 1.0f;
        return Result;
    }

    // Scale first, then rotate, then translate. Only columns 0-2 of R are read: a translation
    // held in R is dropped. Each column of R, its row-3 element included, is scaled by the
    // matching component of S.
    static CMatrix4f BuildTransform( const CVector3f& T, const CMatrix4f& R, const CVector3f& S ) noexcept
    {
        CMatrix4f Result;
        tesk::kernels::BuildTransform4x4( reinterpret_cast<const float*>( &T ), R.m,
                                          reinterpret_cast<const float*>( &S ), Result.m );
        return Result;
    }

    // R * S with column 3 then replaced by (T, 1).
    static CMatrix4f BuildTransform( const CVector3f& T, const CMatrix4f& R, float S ) noexcept
    {
        // Columns 0-2 as R * S gives them, without the call for the column that is replaced.
        CMatrix4f Result;
        tesk::kernels::BuildTransform4x4( reinterpret_cast<const float*>( &T ), R.m, S, Result.m );
        return Result;
    }

    // (T * R) * S.
    static CMatrix4f BuildTransform( const CMatrix4f& T, const CMatrix4f& R, const CMatrix4f& S ) noexcept
    {
        return ( T * R ) * S;
    }

    // The rotation R as a matrix: exactly BuildTransform( T, CMatrix4f( R.CalcRotationMatrix() ), S ).
    static CMatrix4f BuildTransform( const CVector3f& T, const CQuaternion& R, const CVector3f& S ) noexcept
    {
        return BuildTransform( T, CMatrix4f( R.CalcRotationMatrix() ), S );
    }

    // Exactly BuildTransform( T, CMatrix4f( R.CalcRotationMatrix() ), S ).
    static CMatrix4f BuildTransform( const CVector3f& T, const CQuaternion& R, float S ) noexcept
    {
        return BuildTransform( T, CMatrix4f( R.CalcRotationMatrix() ), S );
    }

    constexpr CVector3f GetTranslation() const noexcept { return CVector3f( m[12], m[13], m[14] ); }

    // Element (Row, Column), each 0 to 3, unchecked: m[4 * Column + Row], so ( 1, 2 ) is m[9].
    constexpr float& operator()( int Row, int Column ) noexcept { return m[4 * Column + Row]; }
    constexpr float operator()( int Row, int Column ) const noexcept { return m[4 * Column + Row]; }

    // Column C (0 to 3, unchecked): ( m[4C], m[4C + 1], m[4C + 2], m[4C + 3] ).
    constexpr CVector4f GetColumn( int C ) const noexcept
    {
        return CVector4f( m[4 * C], m[4 * C + 1], m[4 * C + 2], m[4 * C + 3] );
    }

    // The point P transformed: the x, y, z of *this * CVector4f( P, 1 ), bit for bit, i.e.
    // ( ( m[r] P.x + m[4 + r] P.y ) + m[8 + r] P.z ) + m[12 + r] for r = 0, 1, 2. No division by w.
    CVector3f CalcTransformedPoint( const CVector3f& P ) const noexcept;

    // The direction D transformed: the x, y, z of *this * CVector4f( D, 0 ), bit for bit, i.e.
    // ( ( m[r] D.x + m[4 + r] D.y ) + m[8 + r] D.z ) + m[12 + r] * 0. The translation adds a zero:
    // a -0 sum becomes +0 under a positive translation, and an infinite or NaN one gives NaN.
    CVector3f CalcTransformedDirection( const CVector3f& D ) const noexcept;

    CMatrix4f CalcTranspose() const noexcept
    {
        CMatrix4f Result;
        tesk::kernels::Transpose4x4( m, Result.m );
        return Result;
    }
};

// Each component m[r] * v.x + m[4 + r] * v.y + m[8 + r] * v.z + m[12 + r] * v.w, left to right.
inline CVector4f operator*( const CMatrix4f& M, const CVector4f& V ) noexcept
{
    CVector4f Result;
    tesk::kernels::Multiply4x4Vector( M.m, reinterpret_cast<const float*>( &V ), reinterpret_cast<float*>( &Result ) );
    return Result;
}

inline CVector3f CMatrix4f::CalcTransformedPoint( const CVector3f& P ) const noexcept
{
    CVector3f Result;
    tesk::kernels::TransformPoint4x4( m, reinterpret_cast<const float*>( &P ), reinterpret_cast<float*>( &Result ) );
    return Result;
}

inline CVector3f CMatrix4f::CalcTransformedDirection( const CVector3f& D ) const noexcept
{
    CVector3f Result;
    tesk::kernels::TransformDirection4x4( m, reinterpret_cast<const float*>( &D ),
                                          reinterpret_cast<float*>( &Result ) );
    return Result;
}

// All sixteen elements equal in IEEE terms: -0 == +0, and a NaN makes the matrices unequal.
inline bool operator==( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    for ( int k = 0; k < 16; ++k )
    {
        if ( !tesk::Equal( A.m[k], B.m[k] ) )
        {
            return false;
        }
    }
    return true;
}

inline bool operator!=( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return !( A == B );
}

// Laplace expansion in the 2x2 minors of columns 0-1 and 2-3.
float CalcDeterminant( const CMatrix4f& M ) noexcept;

// Adjugate times 1 / determinant, with no test: a singular M gives infinities or NaNs.
CMatrix4f CalcInverse( const CMatrix4f& M ) noexcept;

// Element by element, row by row, at tesk::AlmostEqualTolerance; stops at the first failure.
bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept;

// The instruction set whose kernels the out-of-line 4x4 operations run on in this process:
// "avx" or "sse2" on x86-64 (chosen at start-up from the CPU), "neon" on ARM64, "scalar"
// elsewhere. Every one gives the same bits; this is for a game's log and for checks. The same
// answer at every call, from a static initialiser too (which then makes the choice itself).
const char* GetKernelName() noexcept;

// Writes CalcInverse( M ) to Inverse and returns true when |determinant| > 1e-5 (absolute);
// otherwise, NaN included, returns false and leaves Inverse as it was.
inline bool CalcInverseWithCheck( const CMatrix4f& M, CMatrix4f& Inverse ) noexcept
{
    const float Determinant = CalcDeterminant( M );
    if ( !tesk::Greater( tesk::FloatAbs( Determinant ), tesk::AlmostEqualTolerance ) )
    {
        return false;
    }
    Inverse = CalcInverse( M );
    return true;
}

} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::AlmostEqual;
using tesk::CalcDeterminant;
using tesk::CalcInverse;
using tesk::CalcInverseWithCheck;
using tesk::CMatrix4f;
using tesk::operator*;
using tesk::operator==;
using tesk::operator!=;
#endif

#include "tesk_core/impl/StrictFloatEnd.h"
