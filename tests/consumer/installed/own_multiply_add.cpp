// A game's own arithmetic in a unit built with fast math: a * b + c, fused or not. With
// a = b = 1 + 2^-12 and c = -(1 + 2^-11) the product's last bit, 2^-24, survives only in a
// fused multiply-add; rounded first, the sum is 0.
#include <cstdio>

namespace
{
float MultiplyAdd( float a, float b, float c )
{
    return a * b + c;
}
} // namespace

int main()
{
    volatile float a = 1.0f + 0x1p-12f;
    volatile float c = -( 1.0f + 0x1p-11f );
    const float Result = MultiplyAdd( a, a, c );
    std::printf( "own a * b + c: %s\n", Result == 0x1p-24f ? "fused" : Result == 0.0f ? "not fused" : "unexpected" );
    return 0;
}
