// The miscompilation behind the lockstep example's -mllvm -no-stack-coloring for WebAssembly:
// clang 14's back end, with -msimd128 at -O3, folds the read of the first rotation's sine into a
// v128.load32_splat that it places after the second rotation's tesk::SinCos, which writes the
// stack slot the two sines then share (stack colouring). Prints "miscompiled" or "correct".
#include <tesk_core/Quaternion.h>
#include <tesk_core/Trig.h>

#include <cstdio>

namespace
{

// As the example builds its rotations.
CQuaternion RotationAbout( const CVector3f& UnitAxis, float Angle )
{
    float s;
    float c;
    tesk::SinCos( 0.5f * Angle, s, c );
    return CQuaternion( UnitAxis.x * s, UnitAxis.y * s, UnitAxis.z * s, c );
}

} // namespace

int main( int ArgumentCount, char** )
{
    // An angle the compiler cannot fold.
    const float Angle = 0.1f * static_cast<float>( ArgumentCount );
    const CQuaternion Tilt = RotationAbout( CVector3f( 1.0f, 0.0f, 0.0f ), -0.35f );
    const CQuaternion Turn = RotationAbout( CVector3f( 0.0f, 0.0f, 1.0f ), Angle );
    const CQuaternion Both = Tilt * Turn;
    // The correctly rounded sine of -0.175f.
    const float Sine = -0x1.6492cep-3f;
    std::printf( "%s: the first rotation's x %a, its sine %a (the second's %a; their product's x %a)\n",
                 Tilt.vec4.x == Sine ? "correct" : "miscompiled", static_cast<double>( Tilt.vec4.x ),
                 static_cast<double>( Sine ), static_cast<double>( Turn.vec4.z ), static_cast<double>( Both.vec4.x ) );
    return 0;
}
