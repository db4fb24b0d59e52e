// A game's plugin: a shared object with the static library linked in, its own code built with
// hidden visibility. It exports its entry point alone. It takes every out-of-line operation that
// goes through the kernel table, the three that are jumps to their kernels (the 4x4 product, the
// scalar product and the inverse) among them, and the sine, CString and the kernel's name.
#include <tesk_core/Batch.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/String.h>
#include <tesk_core/Trig.h>

#include <cstddef>
#include <cstring>

#include "plugin.h"

extern "C" PLUGIN_API void PluginCompute( const float* Elements, float* Out )
{
    tesk::CMatrix4f M;
    std::memcpy( M.m, Elements, sizeof( M.m ) );
    const tesk::CMatrix4f Results[3] = { M * M, M * 2.0f, tesk::CalcInverse( M ) };
    tesk::CMatrix4f Batch[2];
    tesk::Multiply( &M, &M, Batch, 1 );
    tesk::Invert( &M, Batch + 1, 1 );
    tesk::CVector4f Transformed;
    const tesk::CVector4f Point( tesk::CVector3f( 1.0f, 2.0f, 3.0f ), 1.0f );
    tesk::Transform( M, &Point, &Transformed, 1 );
    std::memcpy( Out, Results, sizeof( Results ) );
    std::memcpy( Out + 48, Batch, sizeof( Batch ) );
    std::memcpy( Out + 80, &Transformed, sizeof( Transformed ) );
    Out[84] = tesk::CalcDeterminant( M );
    Out[85] = tesk::AlmostEqual( Results[0], Batch[0] ) ? 1.0f : 0.0f;
    Out[86] = tesk::Sin( Elements[0] );
    Out[87] = static_cast<float>( ( tesk::CString( "kernels: " ) + tesk::GetKernelName() ).GetSize() );
}
