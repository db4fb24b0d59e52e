#include "tesk_core/Random.h"

#if defined( _WIN32 )
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <chrono>
#endif

std::uint64_t tesk::CRandom::ReadPerformanceCounter() noexcept
{
#if defined( _WIN32 )
    LARGE_INTEGER Count;
    QueryPerformanceCounter( &Count );
    // QuadPart is signed; a nonnegative count keeps its value in the cast.
    return static_cast<std::uint64_t>( Count.QuadPart );
#else
    // steady_clock is CLOCK_MONOTONIC in nanoseconds on Linux; in WebAssembly it is the host's
    // performance.now(), which a browser steps by 100 us (5 us where the page is cross-origin
    // isolated): samplers constructed within one step start at the same position there. Streams
    // that must differ, or match across clients, are seeded explicitly.
    return static_cast<std::uint64_t>( std::chrono::steady_clock::now().time_since_epoch().count() );
#endif
}
