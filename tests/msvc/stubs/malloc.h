// Stand-in for the Windows SDK's <malloc.h>: the aligned allocation that clang's <mm_malloc.h>
// calls under _WIN32.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif
    void* __cdecl _aligned_malloc( size_t Size, size_t Alignment );
    void __cdecl _aligned_free( void* Block );
#ifdef __cplusplus
}
#endif
