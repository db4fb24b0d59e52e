/*
 * Pins the random number generator to exact outputs, so that a change in its sequence shows up at
 * once. The whole state is a position and a seed: a float draw hashes the two and moves the
 * position on by one, and a hemisphere vector uses two such draws. Equal states therefore give
 * equal sequences, and a copy continues from where it was taken. The last test compares the start
 * position of a default-constructed generator with direct readings of the system counter.
 */
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Random.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined( _WIN32 )
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <ctime>
#endif

// The state is two 32-bit words and nothing else, so copying those eight bytes copies the whole
// sequence.
static_assert( std::is_trivially_copyable<CRandom>::value, "" );
static_assert( sizeof( CRandom ) == 2 * sizeof( std::uint32_t ), "" );
static_assert( std::is_nothrow_default_constructible<CRandom>::value, "" );
static_assert( CRandom::Hash( 0, 0 ) == 0xEFBE2FBAu, "Hash is usable in constant expressions" );

TEST_CASE( "tesk::TwoPi is the float nearest 2 pi", "[random]" )
{
    // The bits are compared because neighbouring floats here are only about 4.8e-7 apart, and a
    // decimal tolerance could accept one of them.
    REQUIRE( Bits( tesk::TwoPi ) == 0x40C90FDBu );
}

TEST_CASE( "CRandom::Hash", "[random]" )
{
    struct Case
    {
        std::uint32_t Position;
        std::uint32_t Seed;
        std::uint32_t Expected;
    };
    const Case Cases[] = {
        { 0, 0, 0xEFBE2FBAu },
        { 1, 0, 0x7B2719EFu },
        { 0, 1, 0xD4F2C31Bu },
        { 2, 0, 0x26B96681u },
        // The seed enters as s - p * 0x4AD685B3.
        { 1, 0x4AD685B3u, 0xEFBE2FBAu },
        { 0xFFFFFFFFu, 0xB5297A4Du, 0xEFBE2FBAu },
    };
    // The last two rows must hash like (0, 0), since the combined value is 0 modulo 2^32. For
    // position 1 the seed cancels the multiplier. Position 0xFFFFFFFF acts as -1, so the
    // multiplier is added instead, and 0xB5297A4D + 0x4AD685B3 is 2^32.
    for ( const Case& c : Cases )
    {
        INFO( c.Position << ", " << c.Seed );
        CHECK( CRandom::Hash( c.Position, c.Seed ) == c.Expected );
    }
}

TEST_CASE( "NextFloat", "[random]" )
{
    CRandom Random( 0, 0 );
    // The hash 0xEFBE2FBA loses its top bit and becomes 0x6FBE2FBA, which divided by 2^31 is
    // 0.8729915.
    REQUIRE( Bits( Random.NextFloat() ) == 0x3F5F7C5Fu ); // 0.8729915, from 0x6FBE2FBA
    REQUIRE( Random.Position == 1u );
    REQUIRE( Bits( Random.NextFloat() ) == 0x3F764E34u ); // 0.9621308
    REQUIRE( Random.Position == 2u );
    REQUIRE( Random.Seed == 0u );

    struct Case
    {
        const char* Label;
        std::uint32_t Position;
        float Expected;
    };
    // Floats just below 2^31 are 128 apart. The value 2^31 - 65 is nearer to 2^31 - 128 and gives
    // the largest float below 1, while 2^31 - 1 rounds up to 2^31 and gives 1. The range therefore
    // includes both ends, and a caller that scales a draw to an index must allow for 1.
    const Case Cases[] = {
        { "masked hash 0x7FFFFFFF rounds to exactly 1", 0x5A959F7Au, 1.0f },
        { "masked hash 2^31 - 65 stays below 1", 0x557738A0u, FromBits( 0x3F7FFFFFu ) },
        { "masked hash 0 gives 0", 0x1D2BCE89u, 0.0f },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label );
        CRandom At( c.Position, 0 );
        CHECK( Bits( At.NextFloat() ) == Bits( c.Expected ) );
    }

    // The position wraps from its largest value to 0, so a sequence has no end to guard against.
    CRandom Last( 0xFFFFFFFFu, 0 );
    Last.NextFloat();
    REQUIRE( Last.Position == 0u );

    CRandom Sweep( 0x9E3779B9u, 5 );
    for ( int i = 0; i < 100000; ++i )
    {
        const float f = Sweep.NextFloat();
        REQUIRE( ( f >= 0.0f && f <= 1.0f ) );
    }
}

TEST_CASE( "NextHemisphereVector", "[random]" )
{
    CRandom Random( 0, 0 );
    // The first draw, 0.8729915, gives z as its square root, 0.93434, which leaves a radius of
    // sqrt(1 - 0.8729915) = 0.35638. The second, 0.9621308 of a full turn, gives x from the sine
    // and y from the cosine. Swapping the draws, or sine and cosine, would change these values.
    const CVector3f V = Random.NextHemisphereVector();
    REQUIRE( AlmostEqual( V.x, -0.0839995f, 1e-6f ) );
    REQUIRE( AlmostEqual( V.y, 0.3463417f, 1e-6f ) );
    REQUIRE( AlmostEqual( V.z, 0.9343401f, 1e-6f ) );
    REQUIRE( Random.Position == 2u );

    // A first draw of exactly 1 puts the vector on +z.
    CRandom Pole( 0x5A959F7Au, 0 );
    const CVector3f Up = Pole.NextHemisphereVector();
    REQUIRE( Up.x == 0.0f );
    REQUIRE( Up.y == 0.0f );
    REQUIRE( Bits( Up.z ) == Bits( 1.0f ) );

    // Unit length, never below the xy-plane, cosine-weighted: the mean of z is 2/3 (a uniform
    // hemisphere would give 1/2).
    CRandom Sweep( 0x12345678u, 0 );
    const int Count = 100000;
    // Summed in double, so that adding 100000 terms does not build up float rounding error.
    double SumZ = 0.0;
    for ( int i = 0; i < Count; ++i )
    {
        const CVector3f D = Sweep.NextHemisphereVector();
        REQUIRE( D.z >= 0.0f );
        REQUIRE( AlmostEqual( Dot( D, D ), 1.0f, 1e-6f ) );
        SumZ += D.z;
    }
    // The square root of a uniform draw has mean 2/3 and a standard deviation of about 0.236, so
    // the mean of 100000 draws strays by about 0.00075. The limit of 0.01 leaves ample room and
    // still rules out 1/2.
    REQUIRE( std::fabs( SumZ / Count - 2.0 / 3.0 ) < 0.01 );
}

TEST_CASE( "CRandom sequences", "[random]" )
{
    CRandom A( 1000, 3 );
    CRandom B( 1000, 3 );
    for ( int i = 0; i < 100; ++i )
    {
        REQUIRE( Bits( A.NextFloat() ) == Bits( B.NextFloat() ) );
        const CVector3f VA = A.NextHemisphereVector();
        const CVector3f VB = B.NextHemisphereVector();
        REQUIRE( ( Bits( VA.x ) == Bits( VB.x ) && Bits( VA.y ) == Bits( VB.y ) && Bits( VA.z ) == Bits( VB.z ) ) );
    }
    // Each pass takes one draw for the float and two for the vector, so 100 passes move the
    // position by 300.
    REQUIRE( A.Position == 1300u );

    CRandom C( 7, 0 );
    C.NextHemisphereVector();
    C.NextHemisphereVector();
    REQUIRE( C.Position == 11u );
    C.NextFloat();
    C.NextHemisphereVector();
    REQUIRE( C.Position == 14u );

    // A copy repeats the sequence; another seed gives another one.
    CRandom Copy = C;
    REQUIRE( Bits( Copy.NextFloat() ) == Bits( C.NextFloat() ) );
    CRandom OtherSeed( 14, 1 );
    CRandom SameStart( 14, 0 );
    REQUIRE( Bits( OtherSeed.NextFloat() ) != Bits( SameStart.NextFloat() ) );
}

namespace
{
// The system's high-resolution counter, read here rather than through the library, so that a
// library that read another clock or other bits of it could not agree with itself.
std::uint64_t SystemCounter()
{
#if defined( _WIN32 )
    LARGE_INTEGER Count;
    QueryPerformanceCounter( &Count );
    return static_cast<std::uint64_t>( Count.QuadPart );
#else
    timespec Now{};
    clock_gettime( CLOCK_MONOTONIC, &Now );
    // The seconds are widened to 64 bits before the multiplication, because a 32-bit count of
    // nanoseconds would overflow after about 4.3 seconds.
    return static_cast<std::uint64_t>( Now.tv_sec ) * 1000000000u + static_cast<std::uint64_t>( Now.tv_nsec );
#endif
}
} // namespace

TEST_CASE( "Default construction reads the performance counter", "[random]" )
{
    // The order matters: the generator has to be constructed between the two readings for them to
    // bracket its position.
    const std::uint64_t Before = SystemCounter();
    const CRandom Random;
    const std::uint64_t After = SystemCounter();
    REQUIRE( After >= Before );
    REQUIRE( Random.Seed == 0u );
    // The low 32 bits of a reading between the two, counted modulo 2^32.
    REQUIRE( std::uint32_t( Random.Position - std::uint32_t( Before ) ) <= std::uint32_t( After - Before ) );
}
