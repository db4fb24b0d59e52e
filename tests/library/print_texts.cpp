// Prints how the library writes floats (with std::to_chars or with digits of its own), then the
// text of floats that put the shortest form to the test, four to a line. Built natively and
// with emscripten, whose libc++ has no std::to_chars for float, the two must print the same
// texts (tests/library/check_print_emscripten.py).
#include <tesk_core/Print.h>
#include <tesk_core/Random.h>

#include "FloatText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <vector>

namespace
{
float FromBits( std::uint32_t Bits )
{
    float Value;
    std::memcpy( &Value, &Bits, sizeof Value );
    return Value;
}
} // namespace

int main()
{
    std::cout << ( tesk::text::WriteShortestUsesToChars() ? "std::to_chars" : "own digits" ) << '\n';
    std::vector<float> Values;
    // Every power of two and its neighbours, the denormals and the largest float among them.
    for ( std::uint32_t Field = 0; Field < 255; ++Field )
    {
        const std::uint32_t Power = Field << 23;
        for ( const std::uint32_t Bits : { Power, Power + 1, Power == 0 ? 0x007FFFFFu : Power - 1, Power + 0x400000u } )
        {
            Values.push_back( FromBits( Bits ) );
            Values.push_back( -FromBits( Bits ) );
        }
    }
    // Stretches of consecutive floats, and raw bit patterns of every kind.
    for ( const std::uint32_t Start : { 0x3F800000u, 0x4B7FFF00u, 0x00000000u, 0x3DCCCC00u } )
    {
        for ( std::uint32_t i = 0; i < 512; ++i )
        {
            Values.push_back( FromBits( Start + i ) );
        }
    }
    for ( std::uint32_t i = 0; i < 40000; ++i )
    {
        Values.push_back( FromBits( CRandom::Hash( i, 0x7E57u ) ) );
    }
    while ( Values.size() % 4 != 0 )
    {
        Values.push_back( 0.0f );
    }
    for ( std::size_t i = 0; i < Values.size(); i += 4 )
    {
        std::cout << CVector4f( Values[i], Values[i + 1], Values[i + 2], Values[i + 3] ) << '\n';
    }
    return 0;
}
