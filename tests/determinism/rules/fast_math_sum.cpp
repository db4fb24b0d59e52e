// A game's own sum over its bodies (the total kinetic energy), written plainly: under -ffast-math
// the compiler may regroup it (and vectorise it so), which changes the rounding.
#include <cstdint>
#include <cstdio>
#include <cstring>

volatile std::uint32_t Seed = 12345u;

int main()
{
    float Mass[1000];
    float Speed[1000];
    std::uint32_t State = Seed;
    for ( int i = 0; i < 1000; ++i )
    {
        State = State * 1664525u + 1013904223u;
        Mass[i] = 1.0f + static_cast<float>( State >> 8 ) * 0x1p-20f;
        State = State * 1664525u + 1013904223u;
        Speed[i] = static_cast<float>( State >> 8 ) * 0x1p-22f;
    }
    float Energy = 0.0f;
    for ( int i = 0; i < 1000; ++i )
    {
        Energy += 0.5f * Mass[i] * Speed[i] * Speed[i];
    }
    std::uint32_t Word;
    std::memcpy( &Word, &Energy, sizeof Word );
    std::printf( "energy %08x %.9g\n", static_cast<unsigned>( Word ), static_cast<double>( Energy ) );
    return 0;
}
