// Linked into a copy of the launcher with its ReadPipe wrapped (-Wl,--wrap=SYMBOL, the symbol
// given as TESK_READ_PIPE_SYMBOL): every read of a pipe is preceded by a successful read of 0
// bytes, which is what a Windows pipe returns after a writer's WriteFile of 0 bytes (Wine's pipes
// return nothing for it, and Linux pipes have no such read).
#include "Platform.h"

#include <cstddef>

namespace velmarith::platform
{

#define TESK_STRINGIFY2( x ) #x
#define TESK_STRINGIFY( x ) TESK_STRINGIFY2( x )

bool RealReadPipe( Handle pipe, void* buffer, std::size_t size,
                   std::size_t& count ) __asm__( "__real_" TESK_STRINGIFY( TESK_READ_PIPE_SYMBOL ) );
bool ReadPipeAfterEmptyRead( Handle pipe, void* buffer, std::size_t size,
                             std::size_t& count ) __asm__( "__wrap_" TESK_STRINGIFY( TESK_READ_PIPE_SYMBOL ) );

bool ReadPipeAfterEmptyRead( Handle pipe, void* buffer, std::size_t size, std::size_t& count )
{
    // Each copy loop runs on a thread of its own.
    thread_local bool Empty = false;
    Empty = !Empty;
    if ( Empty )
    {
        count = 0;
        return true;
    }
    return RealReadPipe( pipe, buffer, size, count );
}

} // namespace velmarith::platform
