// Prints whether this unit sees TESK_PORTABLE_TRIG and a rotation built from an angle.
#include <tesk_core/Quaternion.h>

#include <cstdio>

tesk::CVector3f Draw();

int main()
{
    const tesk::CVector3f Axis = Draw();
    const tesk::CQuaternion Q = tesk::CQuaternion::FromAxisAngle( Axis, 1.0f );
#if defined( TESK_PORTABLE_TRIG ) && TESK_PORTABLE_TRIG
    std::printf( "portable trigonometry: w = %a\n", static_cast<double>( Q.vec4.w ) );
#else
    std::printf( "C runtime: w = %a\n", static_cast<double>( Q.vec4.w ) );
#endif
    return 0;
}
