// Exhaustive sweeps of CRandom over all 2^32 positions (Seed 0, as every test case uses):
//   sweep next-float   NextFloat() lies in [0, 1]; it is exactly 1.0 when the masked hash is
//                      2^31 - 64 or more and below 1.0 otherwise; 0.0 only for a masked hash of 0;
//                      Position moves on by one, wrapping at 2^32.
//   sweep hemisphere   NextHemisphereVector() has z >= 0 and a length within LengthBound of 1
//                      (length formed in double from the float components).
// LengthBound: with u = 2^-24, z = sqrtf(e) carries one rounding; r = sqrtf(1 - e) carries at
// most two (1 - e is exact for e >= 1/2 and rounded once below); sinf and cosf are within one
// ulp (2u relative) and each product with r adds one rounding. The squared length is then off
// by at most about 2 * (2u + 2u + u) = 10u relative, the length by 5u; the bound allows 8u.
// Prints the figures it found; exits 1 at the first violation, naming the position.
#include "AllPositions.h"

#include <tesk_core/Random.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr double LengthBound = 8.0 * 0x1p-24;

struct CTally
{
    std::uint64_t Ones = 0;
    std::uint64_t Zeros = 0;
    std::uint64_t HighHashes = 0; // masked hashes of 2^31 - 64 and more
    double MaxLengthError = 0.0;
    std::uint32_t MaxLengthErrorPosition = 0;
    double MinZ = 1.0;
    std::uint64_t Failures = 0;
    std::uint32_t FirstFailure = 0;
};

void Fail( CTally& Tally, std::uint32_t Position, const char* What )
{
    if ( Tally.Failures++ == 0 )
    {
        Tally.FirstFailure = Position;
        std::fprintf( stderr, "position 0x%08X: %s\n", static_cast<unsigned>( Position ), What );
    }
}

void SweepNextFloat( std::uint64_t Begin, std::uint64_t End, CTally& Tally )
{
    for ( std::uint64_t Index = Begin; Index < End; ++Index )
    {
        const std::uint32_t Position = static_cast<std::uint32_t>( Index );
        CRandom Random( Position, 0 );
        const float Value = Random.NextFloat();
        const std::uint32_t Masked = CRandom::Hash( Position, 0 ) & 0x7FFFFFFFu;
        if ( Random.Position != static_cast<std::uint32_t>( Position + 1u ) )
        {
            Fail( Tally, Position, "Position did not move on by one" );
        }
        if ( !( Value >= 0.0f && Value <= 1.0f ) )
        {
            Fail( Tally, Position, "NextFloat outside [0, 1]" );
        }
        const bool High = Masked >= 0x7FFFFFC0u;
        Tally.HighHashes += High;
        if ( High != ( Value == 1.0f ) )
        {
            Fail( Tally, Position,
                  High ? "masked hash >= 2^31 - 64 but NextFloat != 1.0" : "NextFloat == 1.0 from a lower hash" );
        }
        if ( ( Value == 0.0f ) != ( Masked == 0 ) )
        {
            Fail( Tally, Position, "NextFloat == 0.0 does not match a masked hash of 0" );
        }
        Tally.Ones += Value == 1.0f;
        Tally.Zeros += Value == 0.0f;
    }
}

void SweepHemisphere( std::uint64_t Begin, std::uint64_t End, CTally& Tally )
{
    for ( std::uint64_t Index = Begin; Index < End; ++Index )
    {
        const std::uint32_t Position = static_cast<std::uint32_t>( Index );
        CRandom Random( Position, 0 );
        const CVector3f V = Random.NextHemisphereVector();
        if ( !( V.z >= 0.0f ) )
        {
            Fail( Tally, Position, "z below 0 or NaN" );
        }
        const double X = V.x;
        const double Y = V.y;
        const double Z = V.z;
        const double Error = std::fabs( std::sqrt( X * X + Y * Y + Z * Z ) - 1.0 );
        if ( !( Error <= LengthBound ) )
        {
            Fail( Tally, Position, "length off 1 by more than the bound" );
        }
        if ( Error > Tally.MaxLengthError )
        {
            Tally.MaxLengthError = Error;
            Tally.MaxLengthErrorPosition = Position;
        }
        Tally.MinZ = std::min( Tally.MinZ, Z );
    }
}
} // namespace

int main( int ArgCount, char** Args )
{
    const bool NextFloat = ArgCount == 2 && std::strcmp( Args[1], "next-float" ) == 0;
    const bool Hemisphere = ArgCount == 2 && std::strcmp( Args[1], "hemisphere" ) == 0;
    if ( !NextFloat && !Hemisphere )
    {
        std::fprintf( stderr, "usage: %s next-float|hemisphere\n", Args[0] );
        return 2;
    }

    const auto Start = std::chrono::steady_clock::now();
    const unsigned ThreadCount = SweepThreadCount();
    const std::vector<CTally> Tallies = SweepAllPositions<CTally>(
        [NextFloat]( std::uint64_t Begin, std::uint64_t End, CTally& Tally )
        {
            if ( NextFloat )
            {
                SweepNextFloat( Begin, End, Tally );
            }
            else
            {
                SweepHemisphere( Begin, End, Tally );
            }
        } );

    CTally Total;
    for ( const CTally& Tally : Tallies )
    {
        Total.Ones += Tally.Ones;
        Total.Zeros += Tally.Zeros;
        Total.HighHashes += Tally.HighHashes;
        Total.Failures += Tally.Failures;
        if ( Tally.MaxLengthError > Total.MaxLengthError )
        {
            Total.MaxLengthError = Tally.MaxLengthError;
            Total.MaxLengthErrorPosition = Tally.MaxLengthErrorPosition;
        }
        Total.MinZ = std::min( Total.MinZ, Tally.MinZ );
    }
    const double Seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - Start ).count();

    if ( NextFloat )
    {
        std::printf( "NextFloat over 2^32 positions: %llu draws of exactly 1.0 (%llu masked hashes >= 2^31 - 64), "
                     "%llu of 0.0, %llu violations, %.1f s on %u threads\n",
                     static_cast<unsigned long long>( Total.Ones ), static_cast<unsigned long long>( Total.HighHashes ),
                     static_cast<unsigned long long>( Total.Zeros ), static_cast<unsigned long long>( Total.Failures ),
                     Seconds, ThreadCount );
        // A sweep that never met the exact-1.0 range would prove nothing about it.
        return Total.Failures == 0 && Total.HighHashes > 0 ? 0 : 1;
    }
    std::printf( "NextHemisphereVector over 2^32 positions: min z %.9g, max |length - 1| %.3g (%.2f u, at position "
                 "0x%08X; bound %.3g), %llu violations, %.1f s on %u threads\n",
                 Total.MinZ, Total.MaxLengthError, Total.MaxLengthError / 0x1p-24,
                 static_cast<unsigned>( Total.MaxLengthErrorPosition ), LengthBound,
                 static_cast<unsigned long long>( Total.Failures ), Seconds, ThreadCount );
    return Total.Failures == 0 ? 0 : 1;
}
