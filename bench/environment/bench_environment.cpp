// Times tesk::CStrictFloatScope and tesk::IsStrictFloatEnvironment (bench/environment/run.sh):
// a scope opened and closed around a step that does nothing but touch memory, in the strict
// environment (a game's process unless it links -ffast-math) and in the one crtfastmath.o sets
// (flush-to-zero and denormals-are-zero: each end of the scope then writes the control
// registers); the query alone; and a 4x4 product, for scale. x86-64 (g++, clang++, MinGW).
//
//   tesk_core_environment_bench [ROUNDS]    prints "<name> <median ns per operation>" per line
#include <tesk_core/FloatEnvironment.h>
#include <tesk_core/Matrix4f.h>

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int Iterations = 1 << 21;

// Keeps a value in memory and every access to it, as a step's state is.
template <typename T>
inline void Opaque( T& Value )
{
    asm volatile( "" : "+m"( Value ) : : "memory" );
}

template <typename Body>
double NanosecondsPerOperation( Body Run )
{
    const auto Start = std::chrono::steady_clock::now();
    Run();
    const auto Stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>( Stop - Start ).count() / Iterations;
}

double Median( std::vector<double> Values )
{
    std::sort( Values.begin(), Values.end() );
    return Values[Values.size() / 2];
}

int State = 0;

void EmptyStep()
{
    for ( int i = 0; i < Iterations; ++i )
    {
        ++State;
        Opaque( State );
    }
}

void ScopedStep()
{
    for ( int i = 0; i < Iterations; ++i )
    {
        const tesk::CStrictFloatScope Strict;
        ++State;
        Opaque( State );
    }
}

void Query()
{
    for ( int i = 0; i < Iterations; ++i )
    {
        State += tesk::IsStrictFloatEnvironment() ? 1 : 0;
        Opaque( State );
    }
}

CMatrix4f Product;

void MatrixProduct()
{
    CMatrix4f A = CMatrix4f::Identity();
    A.m[12] = 1.5f;
    for ( int i = 0; i < Iterations; ++i )
    {
        Opaque( A );
        Product = A * A;
        Opaque( Product );
    }
}

// The modes a process linked with -ffast-math starts with.
void SetFlushModes( bool On )
{
    const unsigned Modes = 0x8040u;
    _mm_setcsr( On ? ( _mm_getcsr() | Modes ) : ( _mm_getcsr() & ~Modes ) );
}
} // namespace

int main( int argc, char** argv )
{
    const int Rounds = argc > 1 ? std::atoi( argv[1] ) : 31;
    struct Case
    {
        const char* Name;
        bool Flush;
        void ( *Run )();
    };
    const Case Cases[] = {
        { "empty_step", false, EmptyStep },          { "scope_strict", false, ScopedStep },
        { "scope_flush_to_zero", true, ScopedStep }, { "query", false, Query },
        { "matrix4_product", false, MatrixProduct },
    };
    std::vector<std::vector<double>> Times( sizeof Cases / sizeof Cases[0] );
    for ( int Round = 0; Round < Rounds; ++Round )
    {
        for ( std::size_t c = 0; c < sizeof Cases / sizeof Cases[0]; ++c )
        {
            SetFlushModes( Cases[c].Flush );
            Times[c].push_back( NanosecondsPerOperation( Cases[c].Run ) );
            SetFlushModes( false );
        }
    }
    for ( std::size_t c = 0; c < sizeof Cases / sizeof Cases[0]; ++c )
    {
        std::printf( "%s %.2f\n", Cases[c].Name, Median( Times[c] ) );
    }
    return 0;
}
