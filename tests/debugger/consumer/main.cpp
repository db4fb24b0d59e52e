// One value of each math type, with numbers whose shortest form is not their nine digits (0.1),
// signed zeros, NaNs, infinities, the extremes of the float range and a float integer beyond
// 2^24. The debuggers stop in Inspect and show them (tests/debugger/check_debuggers.py).
#include <tesk_core/Matrix3f.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Vector.h>

#include <limits>

namespace
{

struct CTransform
{
    CVector3f Position;
    CQuaternion Rotation;
};

// Not inlined, so that it has a frame to stop in; the volatile read keeps its arguments alive.
__attribute__( ( noinline ) ) float Inspect( const CVector3f& Reference, const CMatrix4f* Pointer )
{
    const volatile float First = Reference.x + Pointer->m[0];
    return First;
}

} // namespace

int main()
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Infinity = std::numeric_limits<float>::infinity();

    const CVector3f Vector3( 1.0f, 2.5f, -3.0f );
    const CVector3f Vector3Edges( 0.1f, -0.0f, NaN );
    const CVector4f Vector4( std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(), -123456792.0f,
                             -Infinity );
    const CVector4f Vector4Edges( 1e-10f, 1e10f, 0.3f, -NaN );
    const CQuaternion Rotation( 0.0f, 0.0f, 0.70710677f, 0.70710677f );
    CMatrix3f Matrix3;
    for ( int i = 0; i < 9; ++i )
    {
        Matrix3.m[i] = static_cast<float>( i + 1 );
    }
    Matrix3.m[8] = 0.1f;
    CMatrix4f Matrix4;
    for ( int i = 0; i < 16; ++i )
    {
        Matrix4.m[i] = static_cast<float>( i );
    }
    Matrix4.m[13] = -0.25f;
    const CTransform Transform = { Vector3, Rotation };
    const CVector3f Axes[2] = { CVector3f( 1.0f, 0.0f, 0.0f ), CVector3f( 0.0f, 1.0f, 0.0f ) };

    const float First = Inspect( Vector3, &Matrix4 );
    return First == 1.0f && Vector3Edges.x > 0.0f && Vector4.w < 0.0f && Vector4Edges.x > 0.0f &&
                   Rotation.vec4.w > 0.0f && Matrix3.m[0] == 1.0f && Transform.Position.x == 1.0f && Axes[1].y == 1.0f
               ? 0
               : 1;
}
