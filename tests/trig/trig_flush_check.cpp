// tesk::Sin, tesk::Cos and tesk::SinCos on a thread that flushes denormals to zero and treats
// denormal operands as zero (MXCSR's FTZ and DAZ on x86-64, FPCR's FZ on ARM64), as a program
// linked with -ffast-math runs: every result has the bits it has in the default environment (a
// denormal's sine is the denormal itself, its cosine 1: library.trig holds those to the rule).
// The program also shows that the mode took effect (a product with a denormal operand gives 0).
#include "FloatBits.h"

#include <tesk_core/Trig.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

#if defined( __x86_64__ ) || defined( _M_X64 )
#include <xmmintrin.h>
#elif !defined( __aarch64__ )
#error "trig_flush_check is for x86-64 and ARM64, the targets with a flush-to-zero mode"
#endif

namespace
{

using std::uint32_t;

// Sets flush-to-zero and denormals-are-zero; returns the previous control word.
std::uint64_t FlushDenormals()
{
#if defined( __x86_64__ ) || defined( _M_X64 )
    const unsigned Previous = _mm_getcsr();
    _mm_setcsr( Previous | 0x8040u ); // FTZ (bit 15) and DAZ (bit 6)
    return Previous;
#else
    std::uint64_t Previous;
    __asm__ volatile( "mrs %0, fpcr" : "=r"( Previous ) );
    const std::uint64_t Flushing = Previous | ( std::uint64_t( 1 ) << 24 ); // FZ
    __asm__ volatile( "msr fpcr, %0" : : "r"( Flushing ) );
    return Previous;
#endif
}

void Restore( std::uint64_t Previous )
{
#if defined( __x86_64__ ) || defined( _M_X64 )
    _mm_setcsr( static_cast<unsigned>( Previous ) );
#else
    __asm__ volatile( "msr fpcr, %0" : : "r"( Previous ) );
#endif
}

struct CResult
{
    uint32_t X;
    uint32_t Sin;
    uint32_t Cos;
    uint32_t PairSin;
    uint32_t PairCos;
};

CResult Evaluate( uint32_t XBits )
{
    const float X = FromBits( XBits );
    float S;
    float C;
    tesk::SinCos( X, S, C );
    return { XBits, Bits( tesk::Sin( X ) ), Bits( tesk::Cos( X ) ), Bits( S ), Bits( C ) };
}

} // namespace

int main()
{
    // Denormals of every magnitude, the normal floats below 2^-12, and a sample of all floats.
    std::vector<uint32_t> Arguments;
    for ( uint32_t Magnitude = 1; Magnitude < 0x00800000u; Magnitude = Magnitude * 3 / 2 + 1 )
    {
        Arguments.push_back( Magnitude );
    }
    Arguments.push_back( 0x007FFFFFu );
    for ( uint32_t Magnitude = 0x00800000u; Magnitude <= 0x39800000u; Magnitude += 0x00123457u )
    {
        Arguments.push_back( Magnitude );
    }
    for ( std::uint64_t Word = 0; Word < 0x80000000u; Word += 32749 )
    {
        Arguments.push_back( static_cast<uint32_t>( Word ) );
    }
    const std::size_t Count = Arguments.size();
    for ( std::size_t i = 0; i < Count; ++i )
    {
        Arguments.push_back( Arguments[i] | 0x80000000u );
    }

    std::vector<CResult> Expected;
    Expected.reserve( Arguments.size() );
    for ( const uint32_t XBits : Arguments )
    {
        Expected.push_back( Evaluate( XBits ) );
    }

    std::vector<CResult> Flushed;
    Flushed.reserve( Arguments.size() );
    volatile float Tiny = 0x1p-140f;
    volatile float One = 1.0f;
    const std::uint64_t Previous = FlushDenormals();
    const float Product = Tiny * One;
    for ( const uint32_t XBits : Arguments )
    {
        Flushed.push_back( Evaluate( XBits ) );
    }
    Restore( Previous );

    int Failures = 0;
    if ( Bits( Product ) != 0 )
    {
        std::printf( "FAIL: the flush-to-zero mode did not take effect: 2^-140 * 1 = 0x%08" PRIX32 "\n",
                     Bits( Product ) );
        ++Failures;
    }
    std::size_t Denormals = 0;
    for ( std::size_t i = 0; i < Arguments.size(); ++i )
    {
        const CResult& E = Expected[i];
        const CResult& F = Flushed[i];
        Denormals += ( E.X & 0x7FFFFFFFu ) != 0 && ( E.X & 0x7FFFFFFFu ) < 0x00800000u;
        const uint32_t Got[4] = { F.Sin, F.Cos, F.PairSin, F.PairCos };
        const uint32_t Want[4] = { E.Sin, E.Cos, E.PairSin, E.PairCos };
        const char* const Names[4] = { "Sin", "Cos", "SinCos (sine)", "SinCos (cosine)" };
        for ( int j = 0; j < 4; ++j )
        {
            if ( Got[j] != Want[j] && Failures++ < 20 )
            {
                std::printf( "FAIL: %s( 0x%08" PRIX32 " = %.9g ) with denormals flushed = 0x%08" PRIX32
                             ", expected 0x%08" PRIX32 " as without\n",
                             Names[j], E.X, static_cast<double>( FromBits( E.X ) ), Got[j], Want[j] );
            }
        }
    }
    std::printf( "%zu arguments (%zu denormal) with denormals flushed to zero, the bits of the default "
                 "environment: %d failures\n",
                 Arguments.size(), Denormals, Failures );
    return Failures == 0 ? 0 : 1;
}
