// MinGW-w64's sinf and cosf run on the x87: their results follow its rounding control, which
// MXCSR does not hold. Prints how many of 65536 sines and cosines of large arguments change with
// the x87 rounding downward, outside a tesk::CStrictFloatScope and inside one.
#include <tesk_core/FloatEnvironment.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int Count = 65536;
float Argument[Count];
std::uint32_t Default[Count];

std::uint32_t Pair( float X )
{
    const float S = std::sin( X );
    const float C = std::cos( X );
    std::uint32_t A;
    std::uint32_t B;
    std::memcpy( &A, &S, sizeof A );
    std::memcpy( &B, &C, sizeof B );
    return A * 31u + B;
}

void SetX87Rounding( std::uint16_t Rounding )
{
    std::uint16_t Word;
    __asm__ __volatile__( "fnstcw %0" : "=m"( Word ) );
    Word = static_cast<std::uint16_t>( ( Word & ~0x0C00u ) | Rounding );
    __asm__ __volatile__( "fldcw %0" : : "m"( Word ) : "memory" );
}

int Changed()
{
    int Changes = 0;
    for ( int i = 0; i < Count; ++i )
    {
        Changes += Pair( Argument[i] ) != Default[i] ? 1 : 0;
    }
    return Changes;
}
} // namespace

int main()
{
    // From 2^61 up, a float in every 97.
    std::uint32_t Bits = 0x5E000000u;
    for ( int i = 0; i < Count; ++i, Bits += 97 )
    {
        std::memcpy( &Argument[i], &Bits, sizeof Bits );
    }
    // The process's first call gave another pair for 2^61 than every later call (MinGW under
    // Wine; glibc does not): the defaults are taken after it.
    const volatile std::uint32_t First = Pair( Argument[0] );
    static_cast<void>( First );
    for ( int i = 0; i < Count; ++i )
    {
        Default[i] = Pair( Argument[i] );
    }
    SetX87Rounding( 0x0400u );
    const int Outside = Changed();
    int Inside = 0;
    {
        const tesk::CStrictFloatScope Strict;
        Inside = Changed();
    }
    const int After = Changed();
    SetX87Rounding( 0 );
    std::printf( "x87_downward %d %d %d of %d\n", Outside, Inside, After, Count );
    return 0;
}
