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
};

// Hamilton product, each component summed left to right.
inline CQuaternion operator*( const CQuaternion& A, const CQuaternion& B ) noexcept
{
    CQuaternion Result;
    tesk::kernels::QuaternionProduct( A.Components(), B.Components(), Result.Components() );
    return Result;
}

} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::CQuaternion;
using tesk::operator*;
#endif

#include "tesk_core/impl/StrictFloatEnd.h"
