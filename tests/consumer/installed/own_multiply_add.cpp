// A game's own arithmetic in a unit that includes the math headers first: a * b + c, fused or
// not, as the unit's options decide (the headers' strict region must not outlast them). With
// a = b = 1 + 2^-12 and c = -(1 + 2^-11) the product's last bit, 2^-24, survives only in a
// fused multiply-add; rounded first, the sum is 0.
#include <tesk_core/Matrix3f.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>
#include <tesk_core/String.h>
#include <tesk_core/Vector.h>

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
