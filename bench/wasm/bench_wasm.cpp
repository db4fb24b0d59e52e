// Times the out-of-line 4x4 product and inverse and the batch forms next to their plain loops,
// on whatever kernels the build and the CPU chose (tesk::GetKernelName()): one program for the
// WebAssembly builds under node (SIMD128 kernels, scalar kernels) and the native build (AVX), so
// that bench/wasm/run.sh compares them in one run of the machine. Google Benchmark has no
// WebAssembly build here; this is plain C++ and the standard clock.
//
// Each benchmark runs over arrays of 64 elements (in the first-level cache), PASSES passes a
// round; a round times every benchmark once, side by side. The operations are timed as
// independent calls (throughput) and as a chain in which each call takes the result of the one
// before (latency). Prints one line per benchmark: its name and the median over the rounds of
// the time per element in nanoseconds.
//
// Usage: tesk_core_wasm_bench [ROUNDS [PASSES]]
#include "tesk_core/Batch.h"
#include "tesk_core/Matrix3f.h"
#include "tesk_core/Matrix4f.h"
#include "tesk_core/Random.h"
#include "tesk_core/Vector.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr std::size_t N = 64;

// The compiler must take the memory behind P as read and written here: stores into it stay,
// and loads from it after are made again. (Not a barrier on a scalar, which Google Benchmark's
// DoNotOptimize was seen to drop the initialisation of.)
inline void Touch( void* P )
{
    __asm__ volatile( "" : : "r"( P ) : "memory" );
}

// The arrays at different offsets modulo 4 KiB: arrays back to back can meet in the cache's
// address bits and add noise to throughput loops.
struct SArrays
{
    std::vector<tesk::CMatrix4f> Storage = std::vector<tesk::CMatrix4f>( 8 * N + 64 );
    tesk::CMatrix4f* A = Storage.data() + 1;
    tesk::CMatrix4f* B = Storage.data() + 2 * N + 5;
    tesk::CMatrix4f* Out = Storage.data() + 4 * N + 11;
    std::vector<tesk::CVector4f> VectorStorage = std::vector<tesk::CVector4f>( 4 * N + 64 );
    tesk::CVector4f* V = VectorStorage.data() + 3;
    tesk::CVector4f* VOut = VectorStorage.data() + 2 * N + 21;
    tesk::CMatrix4f M;
    // Rotations, for the chains of products (whose values then stay bounded), and the chains'
    // values.
    std::vector<tesk::CMatrix4f> RotationStorage = std::vector<tesk::CMatrix4f>( 2 * N + 64 );
    tesk::CMatrix4f* R = RotationStorage.data() + 7;
    tesk::CMatrix4f X = tesk::CMatrix4f::Identity();
    tesk::CMatrix4f Y;
};

// Well-conditioned matrices (uniform elements in [-1, 1] plus 4 on the diagonal) and vectors.
void Fill( SArrays& Arrays )
{
    tesk::CRandom Random( 12345u, 0u );
    const auto Draw = [&Random]() { return 2.0f * Random.NextFloat() - 1.0f; };
    const auto Matrix = [&]()
    {
        tesk::CMatrix4f Result;
        for ( int i = 0; i < 16; ++i )
        {
            Result.m[i] = Draw() + ( i % 5 == 0 ? 4.0f : 0.0f );
        }
        return Result;
    };
    for ( std::size_t i = 0; i < N; ++i )
    {
        Arrays.A[i] = Matrix();
        Arrays.B[i] = Matrix();
        const float x = Draw();
        const float y = Draw();
        const float z = Draw();
        Arrays.V[i] = tesk::CVector4f( tesk::CVector3f( x, y, z ), 1.0f );
    }
    Arrays.M = Matrix();
    Arrays.Y = Matrix();
    for ( std::size_t i = 0; i < N; ++i )
    {
        const tesk::CVector3f Axis = Random.NextHemisphereVector();
        Arrays.R[i] = tesk::CMatrix4f( tesk::CMatrix3f::FromAxisAngle( Axis, Random.NextFloat() * tesk::TwoPi ) );
    }
}

struct SBenchmark
{
    const char* Name;
    void ( *Run )( SArrays& Arrays );
};

const SBenchmark Benchmarks[] = {
    { "product",
      []( SArrays& a )
      {
          for ( std::size_t i = 0; i < N; ++i )
          {
              a.Out[i] = a.A[i] * a.B[i];
          }
      } },
    { "product-batch", []( SArrays& a ) { tesk::Multiply( a.A, a.B, a.Out, N ); } },
    // Each product waits for the one before: the latency of a call.
    { "product-chain",
      []( SArrays& a )
      {
          tesk::CMatrix4f X = a.X;
          for ( std::size_t i = 0; i < N; ++i )
          {
              X = X * a.R[i];
          }
          a.X = X;
      } },
    { "inverse",
      []( SArrays& a )
      {
          for ( std::size_t i = 0; i < N; ++i )
          {
              a.Out[i] = tesk::CalcInverse( a.A[i] );
          }
      } },
    { "inverse-batch", []( SArrays& a ) { tesk::Invert( a.A, a.Out, N ); } },
    { "inverse-chain",
      []( SArrays& a )
      {
          tesk::CMatrix4f Y = a.Y;
          for ( std::size_t i = 0; i < N; ++i )
          {
              Y = tesk::CalcInverse( Y );
          }
          a.Y = Y;
      } },
    { "parent",
      []( SArrays& a )
      {
          for ( std::size_t i = 0; i < N; ++i )
          {
              a.Out[i] = a.M * a.B[i];
          }
      } },
    { "parent-batch", []( SArrays& a ) { tesk::Multiply( a.M, a.B, a.Out, N ); } },
    { "transform",
      []( SArrays& a )
      {
          for ( std::size_t i = 0; i < N; ++i )
          {
              a.VOut[i] = a.M * a.V[i];
          }
      } },
    { "transform-batch", []( SArrays& a ) { tesk::Transform( a.M, a.V, a.VOut, N ); } },
};

} // namespace

int main( int ArgumentCount, char** Arguments )
{
    const int Rounds = ArgumentCount > 1 ? std::atoi( Arguments[1] ) : 15;
    const int Passes = ArgumentCount > 2 ? std::atoi( Arguments[2] ) : 400;
    if ( Rounds < 1 || Passes < 1 )
    {
        std::fprintf( stderr, "usage: %s [ROUNDS [PASSES]] (both at least 1)\n", Arguments[0] );
        return 2;
    }
    SArrays Arrays;
    Fill( Arrays );
    constexpr std::size_t Count = sizeof Benchmarks / sizeof Benchmarks[0];
    std::vector<double> Times[Count];
    // Two rounds first that count for nothing: node runs a function on its baseline compiler
    // until it has run for a while, and only then on its optimising one.
    for ( int Round = -2; Round < Rounds; ++Round )
    {
        for ( std::size_t b = 0; b < Count; ++b )
        {
            const auto Start = std::chrono::steady_clock::now();
            for ( int Pass = 0; Pass < Passes; ++Pass )
            {
                Benchmarks[b].Run( Arrays );
                Touch( Arrays.Out );
                Touch( Arrays.VOut );
            }
            const std::chrono::duration<double, std::nano> Elapsed = std::chrono::steady_clock::now() - Start;
            if ( Round >= 0 )
            {
                Times[b].push_back( Elapsed.count() / ( static_cast<double>( Passes ) * N ) );
            }
        }
    }
    // The results are read, so that no pass could be left out.
    float Check = 0.0f;
    for ( std::size_t i = 0; i < N; ++i )
    {
        Check += Arrays.Out[i].m[5] + Arrays.VOut[i].w;
    }
    Check += Arrays.X.m[0] + Arrays.Y.m[0];
    std::printf( "kernels %s, %d rounds of %d passes over %zu elements, check %g\n", tesk::GetKernelName(), Rounds,
                 Passes, N, static_cast<double>( Check ) );
    for ( std::size_t b = 0; b < Count; ++b )
    {
        std::vector<double>& t = Times[b];
        std::sort( t.begin(), t.end() );
        std::printf( "%-16s %8.3f\n", Benchmarks[b].Name, t[t.size() / 2] );
    }
    return 0;
}
