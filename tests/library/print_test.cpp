// The text of the math types (tesk_core/Print.h) and the shortest float texts behind it.
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Print.h>
#include <tesk_core/Random.h>

#include "FloatText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const float Inf = FromBits( 0x7F800000u );
const float Nan = FromBits( 0x7FC00000u );

template <typename T>
std::string Printed( const T& Value )
{
    std::ostringstream Stream;
    Stream << Value;
    return Stream.str();
}

std::string Own( float Value )
{
    char Text[tesk::text::FloatTextCapacity];
    return std::string( Text, tesk::text::WriteShortestOwn( Text, Value ) );
}

// A decimal point of ',' and digit groups of three, as a German locale has them.
struct SCommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

CMatrix3f FromRows3( const float ( &Rows )[9] )
{
    CMatrix3f M;
    for ( int r = 0; r < 3; ++r )
    {
        for ( int c = 0; c < 3; ++c )
        {
            M( r, c ) = Rows[3 * r + c];
        }
    }
    return M;
}

CMatrix4f FromRows4( const float ( &Rows )[16] )
{
    CMatrix4f M;
    for ( int r = 0; r < 4; ++r )
    {
        for ( int c = 0; c < 4; ++c )
        {
            M( r, c ) = Rows[4 * r + c];
        }
    }
    return M;
}

// Floats whose shortest texts are hard to get right: around every power of two (where the
// float below is nearer than the one above) and of ten, at ties between two shortest texts,
// denormals, the ends of the range.
std::vector<float> HardFloats()
{
    std::vector<float> Values = {
        0.0f,         1.0f,          0.1f,        0.2f,      0.3f,           1e-7f,
        1e-4f,        1e-3f,         1e5f,        1e10f,     123456789.0f,   16777216.0f,
        16777217.0f,  1.00390625f,   FLT_MAX,     FLT_MIN,   FromBits( 1u ), FromBits( 0x007FFFFFu ),
        9.999999e-5f, 9.9999995e-5f, 0.99999994f, 8388608.5f
    };
    for ( int e = -149; e <= 127; ++e )
    {
        const float Power = std::ldexp( 1.0f, e );
        Values.insert( Values.end(), { Power, std::nextafter( Power, 0.0f ), std::nextafter( Power, Inf ) } );
    }
    for ( int e = -45; e <= 38; ++e )
    {
        // strtof, not stof: the denormal powers set ERANGE, which stof throws for.
        const float Power = std::strtof( ( "1e" + std::to_string( e ) ).c_str(), nullptr );
        Values.insert( Values.end(), { Power, std::nextafter( Power, 0.0f ), std::nextafter( Power, Inf ) } );
    }
    const std::size_t Count = Values.size();
    for ( std::size_t i = 0; i < Count; ++i )
    {
        Values.push_back( -Values[i] );
    }
    return Values;
}
} // namespace

TEST_CASE( "Print writes vectors, quaternions and matrices row by row", "[print]" )
{
    struct Case
    {
        const char* Label;
        std::string Got;
        std::string Expected;
    };
    const Case Cases[] = {
        { "CVector3f", Printed( CVector3f( 1.0f, 2.5f, -3.0f ) ), "(1, 2.5, -3)" },
        { "CVector4f", Printed( CVector4f( 0.1f, -0.0f, 1e10f, 16777216.0f ) ), "(0.1, -0, 1e+10, 16777216)" },
        { "CVector4f, w last", Printed( CVector4f( CVector3f( 1, 2, 3 ), 4 ) ), "(1, 2, 3, 4)" },
        { "CQuaternion, w last", Printed( CQuaternion::Identity() ), "(0, 0, 0, 1)" },
        { "infinities and NaNs", Printed( CQuaternion( Nan, -Inf, Inf, FromBits( 0xFFC00001u ) ) ),
          "(nan, -inf, inf, nan)" },
        { "the range's ends", Printed( CVector3f( FLT_MAX, FLT_MIN, FromBits( 1u ) ) ),
          "(3.4028235e+38, 1.1754944e-38, 1e-45)" },
        // Fixed where it is no longer than scientific; a long integer keeps its exact value.
        { "fixed or scientific", Printed( CVector4f( 0.001f, 1e-4f, 123456789.0f, -1e5f ) ),
          "(0.001, 1e-04, 123456792, -1e+05)" },
        { "CMatrix3f, rows", Printed( FromRows3( { 1, 2, 3, 4, 5, 6, 7, 8, 10 } ) ),
          "((1, 2, 3), (4, 5, 6), (7, 8, 10))" },
        { "CMatrix3f identity", Printed( CMatrix3f::Identity() ), "((1, 0, 0), (0, 1, 0), (0, 0, 1))" },
        { "CMatrix4f, rows", Printed( FromRows4( { 2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -3, 7, 0, 2, 1 } ) ),
          "((2, -1, 0, 3), (1, 4, -2, 0), (0, 5, 1, -3), (7, 0, 2, 1))" },
        { "CMatrix4f, a translation in column 3",
          Printed( CMatrix4f( CMatrix3f::Identity(), CVector3f( 0.5f, -2, 7 ) ) ),
          "((1, 0, 0, 0.5), (0, 1, 0, -2), (0, 0, 1, 7), (0, 0, 0, 1))" },
    };
    for ( const Case& C : Cases )
    {
        INFO( C.Label );
        CHECK( C.Got == C.Expected );
    }
    // The longest text: sixteen of the longest numbers, nine digits and a negative exponent.
    CMatrix4f Longest;
    for ( float& Element : Longest.m )
    {
        Element = FromBits( 0x83AA242Du );
    }
    const std::string Row = "(-1.00000075e-36, -1.00000075e-36, -1.00000075e-36, -1.00000075e-36)";
    CHECK( Printed( Longest ) == "(" + Row + ", " + Row + ", " + Row + ", " + Row + ")" );
}

TEST_CASE( "Print takes nothing from the stream's formatting but the width", "[print]" )
{
    std::ostringstream Stream;
    Stream.imbue( std::locale( std::locale::classic(), new SCommaPoint ) );
    Stream << std::fixed << std::setprecision( 2 ) << std::showpos << std::uppercase << std::showpoint;
    Stream << CVector3f( 1234.5f, 0.1f, Inf ) << ' ' << CMatrix3f::Identity() << ' ' << 1234.5f;
    CHECK( Stream.str() == "(1234.5, 0.1, inf) ((1, 0, 0), (0, 1, 0), (0, 0, 1)) +1.234,50" );

    // A width pads the whole text once, and is used up by it.
    std::ostringstream Padded;
    Padded << std::setfill( '.' ) << std::setw( 16 ) << CVector3f( 1, 2, 3 ) << '|' << CVector3f( 1, 2, 3 );
    CHECK( Padded.str() == ".......(1, 2, 3)|(1, 2, 3)" );
    std::ostringstream Left;
    Left << std::left << std::setw( 14 ) << CQuaternion::Identity() << '|';
    CHECK( Left.str() == "(0, 0, 0, 1)  |" );
}

TEST_CASE( "Printed numbers read back to the same float", "[print]" )
{
    std::vector<float> Values = HardFloats();
    CRandom Random( 0x5EEDu, 0 );
    for ( int i = 0; i < 20000; ++i )
    {
        Values.push_back( FromBits( CRandom::Hash( Random.Position++, 7u ) ) );
    }
    for ( const float Value : Values )
    {
        const std::string Text = Printed( CVector3f( Value, 0.0f, 0.0f ) );
        const std::string Number = Text.substr( 1, Text.find( ',' ) - 1 );
        INFO( std::hex << Bits( Value ) << ": " << Number );
        // strtof reads inf and nan too (the test runs in the "C" locale).
        const float Back = std::strtof( Number.c_str(), nullptr );
        CHECK( ( Bits( Back ) == Bits( Value ) || ( std::isnan( Back ) && std::isnan( Value ) ) ) );
    }
}

TEST_CASE( "Our shortest digits give std::to_chars's text", "[print]" )
{
#if defined( __cpp_lib_to_chars ) || ( defined( _LIBCPP_VERSION ) && _LIBCPP_VERSION >= 14000 )
    // Where the standard library has it, the library prints with it.
    REQUIRE( tesk::text::WriteShortestUsesToChars() );
    std::vector<float> Values = HardFloats();
    CRandom Random( 0xF10Au, 0 );
    // A sample: the slow label's sweep compares every float, and the emscripten check the
    // library's own digits as a build without std::to_chars takes them.
    for ( int i = 0; i < 40000; ++i )
    {
        const float Value = FromBits( CRandom::Hash( Random.Position++, 3u ) );
        if ( std::isfinite( Value ) )
        {
            Values.push_back( Value );
        }
    }
    // A stretch of consecutive floats, each of them, on either side of 1 and in the denormals.
    for ( std::uint32_t Start : { 0x3F7FFC00u, 0x00000000u, 0x4B7FFC00u } )
    {
        for ( std::uint32_t i = 0; i < 2048; ++i )
        {
            Values.push_back( FromBits( Start + i ) );
        }
    }
    int Mismatches = 0;
    for ( const float Value : Values )
    {
        char Text[64];
        const std::string Expected( Text, std::to_chars( Text, Text + sizeof Text, Value ).ptr );
        const std::string Got = Own( Value );
        if ( Got != Expected && ++Mismatches <= 20 )
        {
            FAIL_CHECK( std::hex << Bits( Value ) << ": " << Got << ", std::to_chars gives " << Expected );
        }
    }
    CHECK( Mismatches == 0 );
#else
    REQUIRE_FALSE( tesk::text::WriteShortestUsesToChars() );
    WARN( "no std::to_chars for float here: the library prints with its own digits" );
#endif
    // The texts that tell the choices apart, whatever the standard library.
    struct Case
    {
        float Value;
        const char* Expected;
    };
    const Case Cases[] = {
        { 0.0f, "0" },
        { -0.0f, "-0" },
        { 1.0f, "1" },
        { 0.1f, "0.1" },
        { 2.5f, "2.5" },
        { 1e-7f, "1e-07" },
        { 1e-4f, "1e-04" }, // scientific is shorter than 0.0001
        { 1e-3f, "0.001" }, // a tie: fixed
        { 1e5f, "1e+05" },  // scientific is shorter than 100000
        { 12345.0f, "12345" },
        { 123456789.0f, "123456792" }, // fixed, the exact integer, not 123456790
        { 1e10f, "1e+10" },
        { 16777216.0f, "16777216" },
        { 1.00390625f, "1.0039062" }, // two nearest 8-digit texts: the even last digit
        { FLT_MAX, "3.4028235e+38" },
        { FLT_MIN, "1.1754944e-38" },
        { FromBits( 1u ), "1e-45" },
        { FromBits( 0x007FFFFFu ), "1.1754942e-38" },
        { 9.9999997e-5f, "1e-04" },
        { 0.3f, "0.3" },
        { -1.5e-10f, "-1.5e-10" },
    };
    for ( const Case& C : Cases )
    {
        INFO( std::hex << Bits( C.Value ) );
        CHECK( Own( C.Value ) == C.Expected );
        CHECK( Printed( CVector3f( C.Value, 0, 0 ) ) == std::string( "(" ) + C.Expected + ", 0, 0)" );
    }
}
