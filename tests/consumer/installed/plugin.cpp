// A game's plugin: a shared object with the static library linked in.
#include <tesk_core/Matrix4f.h>
#include <tesk_core/String.h>

#include <cstddef>

extern "C"
#if defined( _WIN32 )
    __declspec( dllexport )
#endif
        float PluginDeterminant( const float* Elements )
{
    tesk::CMatrix4f M;
    for ( std::size_t i = 0; i < 16; ++i )
    {
        M.m[i] = Elements[i];
    }
    return tesk::CalcDeterminant( M ) + static_cast<float>( tesk::CString( "plugin" ).GetSize() );
}
