// The plugin's one entry point (plugin.cpp), as its host calls it.
#pragma once

#if defined( _WIN32 ) && defined( PLUGIN_BUILDING )
#define PLUGIN_API __declspec( dllexport )
#elif defined( _WIN32 )
#define PLUGIN_API __declspec( dllimport )
#else
#define PLUGIN_API __attribute__( ( visibility( "default" ) ) )
#endif

// Writes M * M, M * 2 and CalcInverse( M ) (16 floats each) from Out[0]; the batch product
// M * M and the batch inverse from Out[48]; M times the point (1, 2, 3) from Out[80]; then the
// determinant, AlmostEqual( M * M, the batch product ) as 1 or 0, Sin( M.m[0] ) and the size
// of "kernels: " followed by GetKernelName(): PluginResultCount floats in all.
enum
{
    PluginResultCount = 88
};
extern "C" PLUGIN_API void PluginCompute( const float* Elements, float* Out );
