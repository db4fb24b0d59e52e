// Times tesk::Sin, tesk::Cos and tesk::SinCos next to the C runtime's sinf, cosf and sincosf,
// side by side in rounds. Plain C++ and the C runtime only, so that the same program runs in
// the Windows build (under Wine) against the MinGW-w64 runtime's functions.
//
// Forms, each over 1024 angles (the last set 65536):
//   throughput  Out[i] = f( In[i] ), one call per element, the calls independent;
//   latency     a chain: the argument of each call is In[i] + (y - y) with y the previous
//               result, so each call waits for the one before (the subtraction and addition,
//               about 6 cycles a step, are in both libraries' figures).
// Angles: "uniform", uniform in [-2 pi, 2 pi]; "sampler", the sampler's angles
// NextFloat() * TwoPi in [0, 2 pi]; and by magnitude, each range with both signs and its
// exponents equally often (the paths of both libraries change at these bounds): "tiny" below
// 2^-12 (subnormals included), "small" 2^-12 to pi/4, "medium" pi/4 to 2^9, "large" 2^9 to
// 2^20, "huge" 2^20 to the largest float; and "unrepeated", the uniform ones again but 65536 of
// them: over 1024 angles repeated pass after pass the branch predictors learn which way each
// call's data-dependent branches go, which they cannot for angles that do not repeat.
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
constexpr int LargeN = 65536;

// Keeps the compiler from dropping work whose result nobody reads.
volatile float gSink;

// Arrays at different offsets modulo 4 KiB (arrays allocated back to back can alias in the
// cache's address bits and add noise to throughput loops). Size angles, a power of 2; Passes
// over them make each measurement as many calls for every size.
struct CBuffers
{
    explicit CBuffers( int Count = N ) : Size( Count ) {}
    int Size;
    std::vector<float> Storage = std::vector<float>( 8 * static_cast<std::size_t>( Size ) + 1024 );
    float* In = Storage.data() + 16;
    float* Out = Storage.data() + 3 * Size + 144;
    float* Out2 = Storage.data() + 6 * Size + 272;
    int PassesFor( int Passes ) const { return Passes * N / Size > 0 ? Passes * N / Size : 1; }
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
    const int Size = B.Size;
    const auto Start = std::chrono::steady_clock::now();
    for ( int Pass = 0; Pass < Passes; ++Pass )
    {
        for ( int i = 0; i < Size; ++i )
        {
            F::Call( B.In[i], B.Out[i], B.Out2[i] );
        }
        gSink = B.Out[Pass & ( Size - 1 )] + B.Out2[Pass & ( Size - 1 )];
    }
    const auto End = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>( End - Start ).count() / ( double( Passes ) * Size );
}

template <typename F>
double Latency( const CBuffers& B, int Passes )
{
    const int Size = B.Size;
    float y = 0.0f;
    const auto Start = std::chrono::steady_clock::now();
    for ( int Pass = 0; Pass < Passes; ++Pass )
    {
        for ( int i = 0; i < Size; ++i )
        {
            float S;
            float C = 0.0f;
            F::Call( B.In[i] + ( y - y ), S, C );
            y = S + C;
        }
    }
    const auto End = std::chrono::steady_clock::now();
    gSink = y;
    return std::chrono::duration<double, std::nano>( End - Start ).count() / ( double( Passes ) * Size );
}

struct CBenchmark
{
    const char* Name;
    int Angles;
    double ( *Ours )( const CBuffers&, int );
    double ( *Runtime )( const CBuffers&, int );
};

std::uint32_t NextWord( tesk::CRandom& Random )
{
    return tesk::CRandom::Hash( Random.Position++, Random.Seed );
}

// A float of magnitude in [Low, High) with each exponent equally likely and a random sign.
float InRange( tesk::CRandom& Random, float Low, float High )
{
    std::uint32_t LowBits;
    std::uint32_t HighBits;
    std::memcpy( &LowBits, &Low, sizeof LowBits );
    std::memcpy( &HighBits, &High, sizeof HighBits );
    std::uint32_t XBits;
    do
    {
        const std::uint32_t Exponent =
            ( LowBits >> 23 ) + NextWord( Random ) % ( ( HighBits >> 23 ) - ( LowBits >> 23 ) + 1 );
        XBits = ( Exponent << 23 ) | ( NextWord( Random ) & 0x007FFFFFu );
    } while ( XBits < LowBits || XBits >= HighBits );
    XBits |= NextWord( Random ) & 0x80000000u;
    float X;
    std::memcpy( &X, &XBits, sizeof X );
    return X;
}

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

    // The angle sets, in the order of the table.
    const char* const AngleNames[] = { "uniform", "sampler", "tiny", "small", "medium", "large", "huge", "unrepeated" };
    constexpr int AngleSets = sizeof AngleNames / sizeof AngleNames[0];
    CBuffers Angles[AngleSets] = { CBuffers(), CBuffers(), CBuffers(), CBuffers(),
                                   CBuffers(), CBuffers(), CBuffers(), CBuffers( LargeN ) };
    tesk::CRandom Random( 0x5EED0000u, 0 );
    for ( int i = 0; i < N; ++i )
    {
        Angles[0].In[i] = ( Random.NextFloat() * 2.0f - 1.0f ) * tesk::TwoPi;
        Angles[1].In[i] = Random.NextFloat() * tesk::TwoPi;
        Angles[2].In[i] = InRange( Random, 0x1p-149f, 0x1p-12f );
        Angles[3].In[i] = InRange( Random, 0x1p-12f, 0x1.921fb6p-1f );
        Angles[4].In[i] = InRange( Random, 0x1.921fb6p-1f, 0x1p9f );
        Angles[5].In[i] = InRange( Random, 0x1p9f, 0x1p20f );
        Angles[6].In[i] = InRange( Random, 0x1p20f, 0x1.fffffep127f );
    }
    for ( int i = 0; i < LargeN; ++i )
    {
        Angles[7].In[i] = ( Random.NextFloat() * 2.0f - 1.0f ) * tesk::TwoPi;
    }

    std::vector<CBenchmark> Benchmarks;
    for ( int Set = 0; Set < AngleSets; ++Set )
    {
        Benchmarks.push_back( { "sin throughput", Set, Throughput<COurSin>, Throughput<CRuntimeSin> } );
        Benchmarks.push_back( { "cos throughput", Set, Throughput<COurCos>, Throughput<CRuntimeCos> } );
        Benchmarks.push_back( { "sincos throughput", Set, Throughput<COurSinCos>, Throughput<CRuntimeSinCos> } );
    }
    for ( int Set = 0; Set < AngleSets; ++Set )
    {
        // The sampler's angles lie within the uniform ones: their chains are alike.
        if ( Set == 1 )
        {
            continue;
        }
        Benchmarks.push_back( { "sin latency", Set, Latency<COurSin>, Latency<CRuntimeSin> } );
        Benchmarks.push_back( { "cos latency", Set, Latency<COurCos>, Latency<CRuntimeCos> } );
        Benchmarks.push_back( { "sincos latency", Set, Latency<COurSinCos>, Latency<CRuntimeSinCos> } );
    }
    const int Count = static_cast<int>( Benchmarks.size() );
    std::vector<std::vector<double>> Ours( Count );
    std::vector<std::vector<double>> Runtime( Count );
    std::vector<std::vector<double>> Ratio( Count );
    for ( int Round = 0; Round < Rounds; ++Round )
    {
        for ( int b = 0; b < Count; ++b )
        {
            const CBenchmark& Bench = Benchmarks[b];
            const CBuffers& Buffers = Angles[Bench.Angles];
            // Alternate which runs first, so that neither always follows the other.
            double Mine;
            double Theirs;
            if ( Round % 2 )
            {
                Theirs = Bench.Runtime( Buffers, Buffers.PassesFor( Passes ) );
                Mine = Bench.Ours( Buffers, Buffers.PassesFor( Passes ) );
            }
            else
            {
                Mine = Bench.Ours( Buffers, Buffers.PassesFor( Passes ) );
                Theirs = Bench.Runtime( Buffers, Buffers.PassesFor( Passes ) );
            }
            Ours[b].push_back( Mine );
            Runtime[b].push_back( Theirs );
            Ratio[b].push_back( Mine / Theirs );
        }
    }
    std::printf( "%-18s %-8s %9s %9s %7s\n", "benchmark", "angles", "ours ns", "crt ns", "ratio" );
    for ( int b = 0; b < Count; ++b )
    {
        std::printf( "%-18s %-8s %9.2f %9.2f %7.2f\n", Benchmarks[b].Name, AngleNames[Benchmarks[b].Angles],
                     Median( Ours[b] ), Median( Runtime[b] ), Median( Ratio[b] ) );
    }
    return 0;
}
