// The NaNs a processor makes: from an invalid operation (0 times infinity), and from operations
// on NaNs with payloads. Which bits come out is the architecture's rule.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
float FromBits( std::uint32_t Word )
{
    float Value;
    std::memcpy( &Value, &Word, sizeof Value );
    return Value;
}

unsigned Bits( float Value )
{
    std::uint32_t Word;
    std::memcpy( &Word, &Value, sizeof Word );
    return static_cast<unsigned>( Word );
}

volatile float Zero = 0.0f;
volatile float Infinity = FromBits( 0x7F800000u );
volatile float PayloadA = FromBits( 0x7FC12345u );
volatile float PayloadB = FromBits( 0xFFC00042u );
volatile float Signaling = FromBits( 0x7F800001u );
} // namespace

int main()
{
    std::printf( "zero_times_infinity %08x\n", Bits( Zero * Infinity ) );
    std::printf( "nan_plus_one %08x\n", Bits( PayloadA + 1.0f ) );
    std::printf( "nan_plus_nan %08x\n", Bits( PayloadA + PayloadB ) );
    std::printf( "signaling_plus_one %08x\n", Bits( Signaling + 1.0f ) );
    return 0;
}
