// A unit that builds a rotation from an angle: the header's FromAxisAngle depends on the choice
// of TESK_PORTABLE_TRIG, so the unit refers to the library's symbol of that choice.
#include <tesk_core/Quaternion.h>

int main( int argc, char** )
{
    const tesk::CQuaternion Q = tesk::CQuaternion::FromAxisAngle( tesk::CVector3f( 0.0f, 0.0f, 1.0f ), float( argc ) );
    return Q.vec4.w > 2.0f ? 1 : 0;
}
