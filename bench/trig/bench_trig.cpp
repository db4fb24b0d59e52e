// Times tesk::Sin, tesk::Cos and tesk::SinCos next to the C runtime's sinf, cosf and sincosf,
// side by side in rounds. Plain C++ and the C runtime only, so that the same program runs in
// the Windows build (under Wine) against the MinGW-w64 runtime's functions.
//
// Forms, each over 1024 angles:
//   throughput  Out[i] = f( In[i] ), one call per element, the calls independent;
//   latency     a chain: the argument of each call is In[i] + (y - y) with y the previous
//               result, so each call waits for the one before (the subtraction and addition,
//               about 6 cycles a step, are in both libraries' figures).
// Angles: "uniform", uniform in [-2 pi, 2 pi]; "sampler", the sampler's angles
// NextFloat() * TwoPi in [0, 2 pi].
//
// Usage: tesk_core_trig_bench [ROUNDS [PASSES]]. Prints one line per benchmark: the medians
// over the rounds of ours, of the C runtime's, and of their ratio formed within each round.
#include "tesk_core/Random.h"
#include "tesk_core/Trig.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr int N = 1024;

// Keeps the compiler from dropping work whose result nobody reads.
volatile float gSink;

// Arrays at different offsets modulo 4 KiB (arrays allocated back to back can alias in the
// cache's address bits and add noise to throughput loops).
struct CBuffers
{
    std::vector<float> Storage = std::vector<float>( 8 * N + 1024 );
    float* In = Storage.data() + 16;
    float* Out = Storage.data() + 3 * N + 144;
    float* Out2 = Storage.data() + 6 * N + 272;
};

struct COurSin
{
    static void Call( float X, float& S, float& ) { S = tesk::Sin( X ); }
};
struct COurCos
{
    static void Call( float X, float& S, float& ) { S = tesk::Cos( X ); }
};
struct COurSinCos
{
    static void Call( float X, float& S, float& C ) { tesk::SinCos( X, S, C ); }
};
struct CRuntimeSin
{
    static void Call( float X, float& S, float& ) { S = sinf( X ); }
};
struct CRuntimeCos
{
    static void Call( float X, float& S, float& ) { S = cosf( X ); }
};
struct CRuntimeSinCos
{
    static void Call( float X, float& S, float& C ) { sincosf( X, &S, &C ); }
};

template <typename F>
double Throughput( const CBuffers& B, int Passes )
{
    const auto Start = std::chrono::steady_clock::now();
    for ( int Pass = 0; Pass < Passes; ++Pass )
    {
        for ( int i = 0; i < N; ++i )
        {
            F::Call( B.In[i], B.Out[i], B.Out2[i] );
        }
        gSink = B.Out[Pass & ( N - 1 )] + B.Out2[Pass & ( N - 1 )];
    }
    const auto End = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>( End - Start ).count() / ( double( Passes ) * N );
}

template <typename F>
double Latency( const CBuffers& B, int Passes )
{
    float y = 0.0f;
    const auto Start = std::chrono::steady_clock::now();
    for ( int Pass = 0; Pass < Passes; ++Pass )
    {
        for ( int i = 0; i < N; ++i )
        {
            float S;
            float C = 0.0f;
            F::Call( B.In[i] + ( y - y ), S, C );
            y = S + C;
        }
    }
    const auto End = std::chrono::steady_clock::now();
    gSink = y;
    return std::chrono::duration<double, std::nano>( End - Start ).count() / ( double( Passes ) * N );
}

struct CBenchmark
{
    const char* Name;
    bool Sampler;
    double ( *Ours )( const CBuffers&, int );
    double ( *Runtime )( const CBuffers&, int );
};

double Median( std::vector<double> Values )
{
    std::sort( Values.begin(), Values.end() );
    const std::size_t n = Values.size();
    return n % 2 ? Values[n / 2] : 0.5 * ( Values[n / 2 - 1] + Values[n / 2] );
}

} // namespace

int main( int argc, char** argv )
{
    const int Rounds = argc > 1 ? std::atoi( argv[1] ) : 21;
    const int Passes = argc > 2 ? std::atoi( argv[2] ) : 200;
    if ( Rounds < 1 || Passes < 1 )
    {
        std::fprintf( stderr, "usage: tesk_core_trig_bench [ROUNDS [PASSES]]\n" );
        return 2;
    }

    CBuffers Uniform;
    CBuffers Sampler;
    tesk::CRandom Random( 0x5EED0000u, 0 );
    for ( int i = 0; i < N; ++i )
    {
        Uniform.In[i] = ( Random.NextFloat() * 2.0f - 1.0f ) * tesk::TwoPi;
        Sampler.In[i] = Random.NextFloat() * tesk::TwoPi;
    }

    const CBenchmark Benchmarks[] = {
        { "sin throughput", false, Throughput<COurSin>, Throughput<CRuntimeSin> },
        { "cos throughput", false, Throughput<COurCos>, Throughput<CRuntimeCos> },
        { "sincos throughput", false, Throughput<COurSinCos>, Throughput<CRuntimeSinCos> },
        { "sin throughput", true, Throughput<COurSin>, Throughput<CRuntimeSin> },
        { "cos throughput", true, Throughput<COurCos>, Throughput<CRuntimeCos> },
        { "sincos throughput", true, Throughput<COurSinCos>, Throughput<CRuntimeSinCos> },
        { "sin latency", false, Latency<COurSin>, Latency<CRuntimeSin> },
        { "cos latency", false, Latency<COurCos>, Latency<CRuntimeCos> },
        { "sincos latency", false, Latency<COurSinCos>, Latency<CRuntimeSinCos> },
    };
    constexpr int Count = sizeof Benchmarks / sizeof Benchmarks[0];
    std::vector<double> Ours[Count];
    std::vector<double> Runtime[Count];
    std::vector<double> Ratio[Count];
    for ( int Round = 0; Round < Rounds; ++Round )
    {
        for ( int b = 0; b < Count; ++b )
        {
            const CBenchmark& Bench = Benchmarks[b];
            const CBuffers& Buffers = Bench.Sampler ? Sampler : Uniform;
            // Alternate which runs first, so that neither always follows the other.
            double Mine;
            double Theirs;
            if ( Round % 2 )
            {
                Theirs = Bench.Runtime( Buffers, Passes );
                Mine = Bench.Ours( Buffers, Passes );
            }
            else
            {
                Mine = Bench.Ours( Buffers, Passes );
                Theirs = Bench.Runtime( Buffers, Passes );
            }
            Ours[b].push_back( Mine );
            Runtime[b].push_back( Theirs );
            Ratio[b].push_back( Mine / Theirs );
        }
    }
    std::printf( "%-18s %-8s %9s %9s %7s\n", "benchmark", "angles", "ours ns", "crt ns", "ratio" );
    for ( int b = 0; b < Count; ++b )
    {
        std::printf( "%-18s %-8s %9.2f %9.2f %7.2f\n", Benchmarks[b].Name,
                     Benchmarks[b].Sampler ? "sampler" : "uniform", Median( Ours[b] ), Median( Runtime[b] ),
                     Median( Ratio[b] ) );
    }
    return 0;
}
