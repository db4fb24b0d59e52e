// A game's own integration step, written plainly: each body's velocity moves by its acceleration
// times the step, its position by its velocity times the step. Prints the 64 bodies' positions
// after 1000 steps; check_rules.py builds it with the compiler's default options and with
// -ffp-contract=off, and counts the fused multiply-adds in each.
#include <cstdint>
#include <cstdio>
#include <cstring>

volatile float Scale = 0.37f;

int main()
{
    float Position[64];
    float Velocity[64];
    float Acceleration[64];
    const float S = Scale;
    for ( int i = 0; i < 64; ++i )
    {
        Position[i] = S * static_cast<float>( i );
        Velocity[i] = S * static_cast<float>( 64 - i ) * 0.01f;
        Acceleration[i] = -S * static_cast<float>( i ) * 0.1f;
    }
    const float Step = 1.0f / 60.0f;
    for ( int Tick = 0; Tick < 1000; ++Tick )
    {
        for ( int i = 0; i < 64; ++i )
        {
            Velocity[i] = Velocity[i] + Acceleration[i] * Step;
            Position[i] = Position[i] + Velocity[i] * Step;
        }
    }
    std::printf( "positions" );
    for ( const float P : Position )
    {
        std::uint32_t Word;
        std::memcpy( &Word, &P, sizeof Word );
        std::printf( " %08x", static_cast<unsigned>( Word ) );
    }
    std::printf( "\n" );
    return 0;
}
