// The C runtime's float functions that a game might call, each over the same 4096 arguments, and
// the library's tesk::Sin beside them: one line of results per function (check_rules.py compares
// the lines of the glibc and the MinGW run).
#include <tesk_core/Trig.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
volatile std::uint32_t Seed = 2463534242u;

unsigned Bits( float Value )
{
    std::uint32_t Word;
    std::memcpy( &Word, &Value, sizeof Word );
    return static_cast<unsigned>( Word );
}

float Argument[4096];

template <typename Function>
void Print( const char* Name, Function F )
{
    std::printf( "%s", Name );
    for ( const float X : Argument )
    {
        std::printf( " %08x", Bits( F( X ) ) );
    }
    std::printf( "\n" );
}
} // namespace

int main()
{
    // Arguments in [0, 8), spread over the float grid by a xorshift.
    std::uint32_t State = Seed;
    for ( float& X : Argument )
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        X = static_cast<float>( State >> 8 ) * 0x1p-21f;
    }
    Print( "sinf", []( float X ) { return std::sin( X ); } );
    Print( "cosf", []( float X ) { return std::cos( X ); } );
    Print( "tanf", []( float X ) { return std::tan( X ); } );
    Print( "expf", []( float X ) { return std::exp( X ); } );
    Print( "logf", []( float X ) { return std::log( X ); } );
    Print( "powf", []( float X ) { return std::pow( X, 1.7f ); } );
    Print( "atan2f", []( float X ) { return std::atan2( X, 3.0f ); } );
    Print( "sqrtf", []( float X ) { return std::sqrt( X ); } );
    Print( "tesk::Sin", []( float X ) { return tesk::Sin( X ); } );
    return 0;
}
