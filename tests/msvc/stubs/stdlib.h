// Stand-in for the Windows SDK's <stdlib.h>: only what clang's <mm_malloc.h> uses.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif
    void* __cdecl malloc( size_t Size );
    void __cdecl free( void* Block );
#ifdef __cplusplus
}
#endif
