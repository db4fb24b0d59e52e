// Runs Work( Begin, End, Tally ) over all 2^32 sampler positions on every thread of the
// machine, in many more chunks than threads, so that threads that finish early take more; one
// tally per thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

constexpr std::uint64_t PositionCount = std::uint64_t( 1 ) << 32;

inline unsigned SweepThreadCount()
{
    return std::max( 1u, std::thread::hardware_concurrency() );
}

template <typename Tally, typename Work>
std::vector<Tally> SweepAllPositions( Work Run )
{
    constexpr std::uint64_t ChunkCount = 4096;
    constexpr std::uint64_t ChunkSize = PositionCount / ChunkCount;
    const unsigned ThreadCount = SweepThreadCount();
    std::atomic<std::uint64_t> NextChunk( 0 );
    std::vector<Tally> Tallies( ThreadCount );
    std::vector<std::thread> Threads;
    for ( unsigned Thread = 0; Thread < ThreadCount; ++Thread )
    {
        Threads.emplace_back(
            [&, Thread]
            {
                for ( std::uint64_t Chunk; ( Chunk = NextChunk++ ) < ChunkCount; )
                {
                    Run( Chunk * ChunkSize, ( Chunk + 1 ) * ChunkSize, Tallies[Thread] );
                }
            } );
    }
    for ( std::thread& Thread : Threads )
    {
        Thread.join();
    }
    return Tallies;
}
