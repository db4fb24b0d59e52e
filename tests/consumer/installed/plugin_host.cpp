// Calls the plugin (plugin.cpp) and computes the same with its own copy of the library: two
// copies in one process, each bound to its own functions, must agree to the bit.
#include <tesk_core/Batch.h>
#include <tesk_core/Matrix3f.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/String.h>
#include <tesk_core/Trig.h>

#include <cstdio>
#include <cstring>

#include "plugin.h"

// Builds one transform, fills an array with the results the host's own library gives for it, has
// the plugin fill a second array from the same 16 floats, and compares the two slot by slot. The
// order in which the expected values are laid down must match the order PluginCompute writes.
int main()
{
    const tesk::CQuaternion Rotation =
        tesk::CQuaternion::FromTwoVectors( tesk::CVector3f( 1.0f, 0.0f, 0.0f ), tesk::CVector3f( 0.0f, 0.6f, 0.8f ) );
    const tesk::CMatrix4f M = tesk::CMatrix4f::BuildTransform( tesk::CVector3f( 1.0f, 25.0f, -2.0f ),
                                                               tesk::CMatrix4f( Rotation.CalcRotationMatrix() ),
                                                               tesk::CVector3f( 0.5f, 2.0f, 3.0f ) );
    float Expected[PluginResultCount] = {};
    // Slots 48 to 79 come from the single operators here but from the batch functions in the
    // plugin, so the comparison also holds the two forms to the same bits.
    const tesk::CMatrix4f Results[5] = { M * M, M * 2.0f, tesk::CalcInverse( M ), M * M, tesk::CalcInverse( M ) };
    const tesk::CVector4f Transformed = M * tesk::CVector4f( tesk::CVector3f( 1.0f, 2.0f, 3.0f ), 1.0f );
    std::memcpy( Expected, Results, sizeof( Results ) );
    std::memcpy( Expected + 80, &Transformed, sizeof( Transformed ) );
    Expected[84] = tesk::CalcDeterminant( M );
    Expected[85] = 1.0f;
    Expected[86] = tesk::Sin( M.m[0] );
    // Only the length is compared: 9 characters for the prefix plus those of the kernel's name.
    Expected[87] = static_cast<float>( std::strlen( "kernels: " ) + std::strlen( tesk::GetKernelName() ) );

    float Got[PluginResultCount] = {};
    PluginCompute( M.m, Got );
    for ( int i = 0; i < PluginResultCount; ++i )
    {
        // Comparing bytes tells -0 from 0 and lets identical NaNs match, which == would not.
        if ( std::memcmp( &Got[i], &Expected[i], sizeof( float ) ) != 0 )
        {
            std::printf( "plugin result %d: %.9g, expected %.9g\n", i, static_cast<double>( Got[i] ),
                         static_cast<double>( Expected[i] ) );
            return 1;
        }
    }
    std::printf( "plugin works\n" );
    return 0;
}
