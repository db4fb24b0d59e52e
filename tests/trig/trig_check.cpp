// tesk::Sin, tesk::Cos and tesk::SinCos on every build, without MPFR (which cross builds lack):
//   - the committed hard cases and notable arguments (TrigCases.h, MPFR's correctly rounded
//     results), with both signs: the arguments whose results lie closest to a midpoint between
//     two floats are the ones that take the slow path and that a rounding error would flip;
//   - zeros (the sign of the sine kept), infinities (the NaN 0x7FC00000), NaNs (quieted, payload
//     and sign kept) and subnormals (sine x, cosine 1);
//   - over a sample of all floats and the sampler's angles: SinCos gives Sin's and Cos's bits,
//     the sine is odd and the cosine even, bit for bit.
// Prints each failure (up to 20) and exits 1 if there was any.
#include "FloatBits.h"
#include "TrigCases.h"

#include <tesk_core/Random.h>
#include <tesk_core/Trig.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace
{

using std::uint32_t;

int gFailures = 0;
int gChecks = 0;

void Expect( const char* What, uint32_t XBits, uint32_t Got, uint32_t Expected )
{
    ++gChecks;
    if ( Got != Expected && gFailures++ < 20 )
    {
        std::printf( "FAIL: %s( 0x%08" PRIX32 " = %.9g ) = 0x%08" PRIX32 ", expected 0x%08" PRIX32 "\n", What, XBits,
                     static_cast<double>( FromBits( XBits ) ), Got, Expected );
    }
}

// All three functions at XBits.
void ExpectAll( uint32_t XBits, uint32_t SinBits, uint32_t CosBits )
{
    const float X = FromBits( XBits );
    float S;
    float C;
    tesk::SinCos( X, S, C );
    Expect( "Sin", XBits, Bits( tesk::Sin( X ) ), SinBits );
    Expect( "Cos", XBits, Bits( tesk::Cos( X ) ), CosBits );
    Expect( "SinCos (sine)", XBits, Bits( S ), SinBits );
    Expect( "SinCos (cosine)", XBits, Bits( C ), CosBits );
}

// The pair against the single functions, and the symmetries, at X.
void ExpectConsistent( float X )
{
    const uint32_t XBits = Bits( X );
    const uint32_t SinBits = Bits( tesk::Sin( X ) );
    const uint32_t CosBits = Bits( tesk::Cos( X ) );
    float S;
    float C;
    tesk::SinCos( X, S, C );
    Expect( "SinCos (sine) against Sin", XBits, Bits( S ), SinBits );
    Expect( "SinCos (cosine) against Cos", XBits, Bits( C ), CosBits );
    const float Negated = FromBits( XBits ^ 0x80000000u );
    if ( ( XBits & 0x7FFFFFFFu ) < 0x7F800000u )
    {
        Expect( "Sin of the negated argument, negated,", XBits, Bits( tesk::Sin( Negated ) ) ^ 0x80000000u, SinBits );
        Expect( "Cos of the negated argument", XBits, Bits( tesk::Cos( Negated ) ), CosBits );
    }
}

} // namespace

int main()
{
    for ( const CTrigCase& Case : TrigCases )
    {
        ExpectAll( Case.X, Case.Sin, Case.Cos );
        ExpectAll( Case.X | 0x80000000u, Case.Sin ^ 0x80000000u, Case.Cos );
    }

    ExpectAll( 0x00000000u, 0x00000000u, 0x3F800000u );
    ExpectAll( 0x80000000u, 0x80000000u, 0x3F800000u );
    ExpectAll( 0x7F800000u, 0x7FC00000u, 0x7FC00000u );
    ExpectAll( 0xFF800000u, 0x7FC00000u, 0x7FC00000u );
    for ( const uint32_t NaN : { 0x7FC00000u, 0x7F800001u, 0x7FBFFFFFu, 0xFFC12345u, 0xFF812345u, 0x7FFFFFFFu } )
    {
        ExpectAll( NaN, NaN | 0x00400000u, NaN | 0x00400000u );
    }
    // Subnormals, and normal floats up to 2^-12: sin x rounds to x, cos x to 1.
    for ( uint32_t Magnitude = 1; Magnitude <= 0x39800000u; Magnitude += Magnitude < 0x00800000u ? 4099 : 65537 )
    {
        ExpectAll( Magnitude, Magnitude, 0x3F800000u );
        ExpectAll( Magnitude | 0x80000000u, Magnitude | 0x80000000u, 0x3F800000u );
    }
    ExpectAll( 0x007FFFFFu, 0x007FFFFFu, 0x3F800000u );
    ExpectAll( 0x00800000u, 0x00800000u, 0x3F800000u );
    ExpectAll( 0x39800000u, 0x39800000u, 0x3F800000u );

    for ( std::uint64_t Word = 0; Word < ( std::uint64_t( 1 ) << 32 ); Word += 65521 )
    {
        ExpectConsistent( FromBits( static_cast<uint32_t>( Word ) ) );
    }
    tesk::CRandom Random( 0x600DF00Du, 0 );
    for ( int i = 0; i < 65536; ++i )
    {
        ExpectConsistent( Random.NextFloat() * tesk::TwoPi );
    }

    std::printf( "%d checks of Sin, Cos and SinCos (%zu committed arguments with both signs): %d failures\n", gChecks,
                 sizeof TrigCases / sizeof TrigCases[0], gFailures );
    return gFailures == 0 ? 0 : 1;
}
