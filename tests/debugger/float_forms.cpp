// Writes "<bits in hex> <text>" for a sample of floats, one a line, each as tesk_core/Print.h
// writes a component, for check_debuggers.py forms: the debugger views must write every number
// as the library's text does. The sample: pseudo-random bit patterns, the two floats either side of every power of two
// (the narrower gap below a power of two), of every power of ten (where the digit count changes) and of the
// fixed/scientific change-overs, the subnormals' ends, zeros, infinities and NaNs.
#include "FloatBits.h"

#include <tesk_core/Print.h>
#include <tesk_core/Vector.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{

void Write( std::uint32_t Bits )
{
    std::ostringstream Stream;
    Stream << tesk::CVector3f( FromBits( Bits ), 0.0f, 0.0f );
    const std::string Text = Stream.str();
    // "(x, 0, 0)": the first component.
    std::printf( "%08x %s\n", static_cast<unsigned>( Bits ), Text.substr( 1, Text.find( ", " ) - 1 ).c_str() );
}

// The floats within two steps of Bits (a positive finite float), both signs, staying inside the
// finite floats.
void WriteAround( std::uint32_t Bits )
{
    for ( std::uint32_t Sign : { 0u, 0x80000000u } )
    {
        for ( std::int64_t Step = -2; Step <= 2; ++Step )
        {
            const std::int64_t Near = static_cast<std::int64_t>( Bits ) + Step;
            if ( Near >= 0 && Near <= 0x7F7FFFFF )
            {
                Write( Sign | static_cast<std::uint32_t>( Near ) );
            }
        }
    }
}

} // namespace

int main()
{
    std::uint32_t State = 0x2545F491u;
    for ( int i = 0; i < 20000; ++i )
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        Write( State );
    }
    for ( std::uint32_t Exponent = 1; Exponent < 255; ++Exponent )
    {
        WriteAround( Exponent << 23 );
    }
    for ( int Power = -45; Power <= 38; ++Power )
    {
        const std::string Decimal = "1e" + std::to_string( Power );
        WriteAround( Bits( std::strtof( Decimal.c_str(), nullptr ) ) );
    }
    // Where an integer's fixed form stops being the shorter: 1e+15, 123456789012, ...
    for ( const char* Decimal : { "123456792", "1234567940", "12345678800", "1e15", "1e16", "9.999999e15" } )
    {
        WriteAround( Bits( std::strtof( Decimal, nullptr ) ) );
    }
    for ( std::uint32_t Special :
          { 0x00000000u, 0x80000000u, 0x00000001u, 0x80000001u, 0x007FFFFFu, 0x00800000u, 0x7F7FFFFFu, 0xFF7FFFFFu,
            0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7FA00000u, 0x7F800001u, 0xFFFFFFFFu } )
    {
        Write( Special );
    }
    return 0;
}
