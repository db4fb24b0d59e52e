/*
 * Returns the platform's monotonic clock as a raw 64-bit count whose tick length depends on the
 * platform, so differences are not portable durations.
 */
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
    // steady_clock is CLOCK_MONOTONIC in nanoseconds on Linux.
    return static_cast<std::uint64_t>( std::chrono::steady_clock::now().time_since_epoch().count() );
#endif
}
