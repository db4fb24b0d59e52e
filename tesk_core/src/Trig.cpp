// Correctly rounded sine and cosine of a float.
//
// Tiny arguments (|x| < 2^-12) on their bits: sin x = x, cos x = 1, correctly rounded, with no
// floating-point operation, so also where the thread flushes denormals to zero.
//
// Fast path, in double: below pi/4 an odd and an even polynomial in x, within 2^-47.4 and
// 2^-50.4 (beside SmallSin and SmallCos). Above, x = k pi/64 + r with |r| <= pi/128 (Cody and
// Waite's subtraction of a two- or three-piece pi/64 below 2^20, an integer Payne-Hanek
// reduction above); then sin x = sin(k pi/64) cos r + cos(k pi/64) sin r from a table of the
// 128 values of k modulo 128 and two short polynomials in r^2, folded into one evaluation,
// within 2^-45.1 of the exact value (relative; the argument is beside MidpointMargin). The
// result rounds to the right float unless it lies that close to the midpoint between two
// floats, which its low bits tell. Then, for about one argument in 2^19, the slow path
// evaluates sin or cos of x - q pi/2 (|r| <= pi/4) in double-double arithmetic (within 2^-98,
// argued beside Precise) and rounds that. Checked against MPFR for all 2^32 floats (tests/trig).
//
// Every operation is an IEEE-754 double operation in a fixed order (no fused multiply-add, no
// long double; the table is constants), so every platform that rounds doubles to nearest gives
// the same bits.
// First: a build with fast-math options stops here, before anything else is compiled.
#include "StrictSource.h"

#include "tesk_core/Trig.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

// g++'s and clang's extensions: vector types, builtins, 128-bit integers, inline assembly.
// TESK_TRIG_PLAIN_CPP leaves them out, so that the plain C++ forms (the ones cl compiles) also
// run in this build's checks (tests/trig).
#if ( defined( __GNUC__ ) || defined( __clang__ ) ) && !defined( TESK_TRIG_PLAIN_CPP )
#define TESK_TRIG_GNU 1
#endif

#if defined( TESK_TRIG_GNU ) && defined( __SSE2__ ) && defined( __x86_64__ )
// SinCos tests and converts its pair in the vector register (Both).
#include <emmintrin.h>
#define TESK_TRIG_SSE2 1
#endif

#if !defined( FLT_EVAL_METHOD ) || FLT_EVAL_METHOD != 0
// x87 arithmetic (32-bit x86 without SSE2) rounds to extended precision first.
#error "the trigonometry needs double arithmetic rounded to double (FLT_EVAL_METHOD 0)"
#endif

#if defined( _MSC_VER ) && !defined( __clang__ )
#define TESK_TRIG_INLINE __forceinline
#define TESK_TRIG_COLD __declspec( noinline )
#define TESK_TRIG_NOINLINE __declspec( noinline )
#define TESK_TRIG_UNLIKELY( Condition ) ( Condition )
#else
// The fast path's helpers are inlined into Sin, Cos and SinCos, so that those need no frame.
#define TESK_TRIG_INLINE inline __attribute__( ( always_inline ) )
// The slow path, taken for about one argument in 2^19, and the huge arguments' fallback.
#define TESK_TRIG_COLD __attribute__( ( noinline, cold ) )
// Arguments from 2^9 to 2^20, tiny ones, infinities and NaNs: out of the common path, not cold.
#define TESK_TRIG_NOINLINE __attribute__( ( noinline ) )
// Keeps [pi/4, 2^9) the straight path: the compilers otherwise lay it out behind a jump.
#define TESK_TRIG_UNLIKELY( Condition ) __builtin_expect( !!( Condition ), 0 )
#endif

namespace
{

using std::uint32_t;
using std::uint64_t;

uint32_t Bits( float Value ) noexcept
{
    uint32_t Word;
    std::memcpy( &Word, &Value, sizeof Word );
    return Word;
}

uint64_t Bits( double Value ) noexcept
{
    uint64_t Word;
    std::memcpy( &Word, &Value, sizeof Word );
    return Word;
}

float FloatFromBits( uint32_t Word ) noexcept
{
    float Value;
    std::memcpy( &Value, &Word, sizeof Value );
    return Value;
}

double DoubleFromBits( uint64_t Word ) noexcept
{
    double Value;
    std::memcpy( &Value, &Word, sizeof Value );
    return Value;
}

// 2^N for -1022 <= N <= 1023, exactly.
double Pow2( int N ) noexcept
{
    return DoubleFromBits( static_cast<uint64_t>( 1023 + N ) << 52 );
}

// Of a non-zero word.
int CountLeadingZeros( uint64_t Word ) noexcept
{
#if defined( TESK_TRIG_GNU )
    return __builtin_clzll( Word );
#else
    int Count = 0;
    for ( int Step = 32; Step > 0; Step >>= 1 )
    {
        if ( ( Word >> ( 64 - Step ) ) == 0 )
        {
            Word <<= Step;
            Count += Step;
        }
    }
    return Count;
#endif
}

// Magnitudes, as float bits.
constexpr uint32_t InfinityBits = 0x7F800000u;
// From 2^20 on the Payne-Hanek reduction.
constexpr uint32_t MediumLimitBits = 0x49800000u;
// Below 2^9 two pieces of pi/64 do.
constexpr uint32_t SmallLimitBits = 0x44000000u;
// Below pi/4 (0x3F490FDB is just above it) the slow path needs no reduction.
constexpr uint32_t QuarterPiBits = 0x3F490FDBu;
// Below 2^-12 sin x rounds to x and cos x to 1: x^3/6 and x^2/2 stay below half an ulp.
constexpr uint32_t TinyBits = 0x39800000u;

// ---- Fast path ----

constexpr double InvStep = 0x1.45f306dc9c883p+4; // 64/pi
constexpr double RoundShift = 0x1.8p52;          // y + 1.5 * 2^52 - 1.5 * 2^52 rounds y to an integer
// pi/64 in pieces, each after the first positive (so that x - k P keeps the sign of a zero x).
// Below 2^9 (|k| < 2^13.4): Q1 (35 bits, k Q1 exact) + Q2, within 2^-97.8.
constexpr double Step2Part1 = 0x1.921fb5444p-5;
constexpr double Step2Part2 = 0x1.68c234c4c6629p-44;
// Below 2^20 (|k| < 2^24.4): P1 (27 bits) + P2 (25 bits), k P1 and k P2 exact, + P3, within 2^-119.
constexpr double Step3Part1 = 0x1.921fb54p-5;
constexpr double Step3Part2 = 0x1.10b461p-35;
constexpr double Step3Part3 = 0x1.a62633145c06ep-63;

// sin(k pi/64) and cos(k pi/64) for k = 0 to 127, each the double nearest to it (the signs of
// zero play no part: zeros take the tiny arguments' path).
constexpr double SinCosTable[128][2] = {
    { -0.0, 0x1.0000000000000p+0 },
    { 0x1.91f65f10dd814p-5, 0x1.ff621e3796d7ep-1 },
    { 0x1.917a6bc29b42cp-4, 0x1.fd88da3d12526p-1 },
    { 0x1.2c8106e8e613ap-3, 0x1.fa7557f08a517p-1 },
    { 0x1.8f8b83c69a60bp-3, 0x1.f6297cff75cb0p-1 },
    { 0x1.f19f97b215f1bp-3, 0x1.f0a7efb9230d7p-1 },
    { 0x1.294062ed59f06p-2, 0x1.e9f4156c62ddap-1 },
    { 0x1.58f9a75ab1fddp-2, 0x1.e212104f686e5p-1 },
    { 0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-1 },
    { 0x1.b5d1009e15cc0p-2, 0x1.ced7af43cc773p-1 },
    { 0x1.e2b5d3806f63bp-2, 0x1.c38b2f180bdb1p-1 },
    { 0x1.073879922ffeep-1, 0x1.b728345196e3ep-1 },
    { 0x1.1c73b39ae68c8p-1, 0x1.a9b66290ea1a3p-1 },
    { 0x1.30ff7fce17035p-1, 0x1.9b3e047f38741p-1 },
    { 0x1.44cf325091dd6p-1, 0x1.8bc806b151741p-1 },
    { 0x1.57d69348ceca0p-1, 0x1.7b5df226aafafp-1 },
    { 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1 },
    { 0x1.7b5df226aafafp-1, 0x1.57d69348ceca0p-1 },
    { 0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-1 },
    { 0x1.9b3e047f38741p-1, 0x1.30ff7fce17035p-1 },
    { 0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-1 },
    { 0x1.b728345196e3ep-1, 0x1.073879922ffeep-1 },
    { 0x1.c38b2f180bdb1p-1, 0x1.e2b5d3806f63bp-2 },
    { 0x1.ced7af43cc773p-1, 0x1.b5d1009e15cc0p-2 },
    { 0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2 },
    { 0x1.e212104f686e5p-1, 0x1.58f9a75ab1fddp-2 },
    { 0x1.e9f4156c62ddap-1, 0x1.294062ed59f06p-2 },
    { 0x1.f0a7efb9230d7p-1, 0x1.f19f97b215f1bp-3 },
    { 0x1.f6297cff75cb0p-1, 0x1.8f8b83c69a60bp-3 },
    { 0x1.fa7557f08a517p-1, 0x1.2c8106e8e613ap-3 },
    { 0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-4 },
    { 0x1.ff621e3796d7ep-1, 0x1.91f65f10dd814p-5 },
    { 0x1.0000000000000p+0, 0.0 },
    { 0x1.ff621e3796d7ep-1, -0x1.91f65f10dd814p-5 },
    { 0x1.fd88da3d12526p-1, -0x1.917a6bc29b42cp-4 },
    { 0x1.fa7557f08a517p-1, -0x1.2c8106e8e613ap-3 },
    { 0x1.f6297cff75cb0p-1, -0x1.8f8b83c69a60bp-3 },
    { 0x1.f0a7efb9230d7p-1, -0x1.f19f97b215f1bp-3 },
    { 0x1.e9f4156c62ddap-1, -0x1.294062ed59f06p-2 },
    { 0x1.e212104f686e5p-1, -0x1.58f9a75ab1fddp-2 },
    { 0x1.d906bcf328d46p-1, -0x1.87de2a6aea963p-2 },
    { 0x1.ced7af43cc773p-1, -0x1.b5d1009e15cc0p-2 },
    { 0x1.c38b2f180bdb1p-1, -0x1.e2b5d3806f63bp-2 },
    { 0x1.b728345196e3ep-1, -0x1.073879922ffeep-1 },
    { 0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-1 },
    { 0x1.9b3e047f38741p-1, -0x1.30ff7fce17035p-1 },
    { 0x1.8bc806b151741p-1, -0x1.44cf325091dd6p-1 },
    { 0x1.7b5df226aafafp-1, -0x1.57d69348ceca0p-1 },
    { 0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-1 },
    { 0x1.57d69348ceca0p-1, -0x1.7b5df226aafafp-1 },
    { 0x1.44cf325091dd6p-1, -0x1.8bc806b151741p-1 },
    { 0x1.30ff7fce17035p-1, -0x1.9b3e047f38741p-1 },
    { 0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-1 },
    { 0x1.073879922ffeep-1, -0x1.b728345196e3ep-1 },
    { 0x1.e2b5d3806f63bp-2, -0x1.c38b2f180bdb1p-1 },
    { 0x1.b5d1009e15cc0p-2, -0x1.ced7af43cc773p-1 },
    { 0x1.87de2a6aea963p-2, -0x1.d906bcf328d46p-1 },
    { 0x1.58f9a75ab1fddp-2, -0x1.e212104f686e5p-1 },
    { 0x1.294062ed59f06p-2, -0x1.e9f4156c62ddap-1 },
    { 0x1.f19f97b215f1bp-3, -0x1.f0a7efb9230d7p-1 },
    { 0x1.8f8b83c69a60bp-3, -0x1.f6297cff75cb0p-1 },
    { 0x1.2c8106e8e613ap-3, -0x1.fa7557f08a517p-1 },
    { 0x1.917a6bc29b42cp-4, -0x1.fd88da3d12526p-1 },
    { 0x1.91f65f10dd814p-5, -0x1.ff621e3796d7ep-1 },
    { 0.0, -0x1.0000000000000p+0 },
    { -0x1.91f65f10dd814p-5, -0x1.ff621e3796d7ep-1 },
    { -0x1.917a6bc29b42cp-4, -0x1.fd88da3d12526p-1 },
    { -0x1.2c8106e8e613ap-3, -0x1.fa7557f08a517p-1 },
    { -0x1.8f8b83c69a60bp-3, -0x1.f6297cff75cb0p-1 },
    { -0x1.f19f97b215f1bp-3, -0x1.f0a7efb9230d7p-1 },
    { -0x1.294062ed59f06p-2, -0x1.e9f4156c62ddap-1 },
    { -0x1.58f9a75ab1fddp-2, -0x1.e212104f686e5p-1 },
    { -0x1.87de2a6aea963p-2, -0x1.d906bcf328d46p-1 },
    { -0x1.b5d1009e15cc0p-2, -0x1.ced7af43cc773p-1 },
    { -0x1.e2b5d3806f63bp-2, -0x1.c38b2f180bdb1p-1 },
    { -0x1.073879922ffeep-1, -0x1.b728345196e3ep-1 },
    { -0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-1 },
    { -0x1.30ff7fce17035p-1, -0x1.9b3e047f38741p-1 },
    { -0x1.44cf325091dd6p-1, -0x1.8bc806b151741p-1 },
    { -0x1.57d69348ceca0p-1, -0x1.7b5df226aafafp-1 },
    { -0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-1 },
    { -0x1.7b5df226aafafp-1, -0x1.57d69348ceca0p-1 },
    { -0x1.8bc806b151741p-1, -0x1.44cf325091dd6p-1 },
    { -0x1.9b3e047f38741p-1, -0x1.30ff7fce17035p-1 },
    { -0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-1 },
    { -0x1.b728345196e3ep-1, -0x1.073879922ffeep-1 },
    { -0x1.c38b2f180bdb1p-1, -0x1.e2b5d3806f63bp-2 },
    { -0x1.ced7af43cc773p-1, -0x1.b5d1009e15cc0p-2 },
    { -0x1.d906bcf328d46p-1, -0x1.87de2a6aea963p-2 },
    { -0x1.e212104f686e5p-1, -0x1.58f9a75ab1fddp-2 },
    { -0x1.e9f4156c62ddap-1, -0x1.294062ed59f06p-2 },
    { -0x1.f0a7efb9230d7p-1, -0x1.f19f97b215f1bp-3 },
    { -0x1.f6297cff75cb0p-1, -0x1.8f8b83c69a60bp-3 },
    { -0x1.fa7557f08a517p-1, -0x1.2c8106e8e613ap-3 },
    { -0x1.fd88da3d12526p-1, -0x1.917a6bc29b42cp-4 },
    { -0x1.ff621e3796d7ep-1, -0x1.91f65f10dd814p-5 },
    { -0x1.0000000000000p+0, 0.0 },
    { -0x1.ff621e3796d7ep-1, 0x1.91f65f10dd814p-5 },
    { -0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-4 },
    { -0x1.fa7557f08a517p-1, 0x1.2c8106e8e613ap-3 },
    { -0x1.f6297cff75cb0p-1, 0x1.8f8b83c69a60bp-3 },
    { -0x1.f0a7efb9230d7p-1, 0x1.f19f97b215f1bp-3 },
    { -0x1.e9f4156c62ddap-1, 0x1.294062ed59f06p-2 },
    { -0x1.e212104f686e5p-1, 0x1.58f9a75ab1fddp-2 },
    { -0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-2 },
    { -0x1.ced7af43cc773p-1, 0x1.b5d1009e15cc0p-2 },
    { -0x1.c38b2f180bdb1p-1, 0x1.e2b5d3806f63bp-2 },
    { -0x1.b728345196e3ep-1, 0x1.073879922ffeep-1 },
    { -0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-1 },
    { -0x1.9b3e047f38741p-1, 0x1.30ff7fce17035p-1 },
    { -0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-1 },
    { -0x1.7b5df226aafafp-1, 0x1.57d69348ceca0p-1 },
    { -0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1 },
    { -0x1.57d69348ceca0p-1, 0x1.7b5df226aafafp-1 },
    { -0x1.44cf325091dd6p-1, 0x1.8bc806b151741p-1 },
    { -0x1.30ff7fce17035p-1, 0x1.9b3e047f38741p-1 },
    { -0x1.1c73b39ae68c8p-1, 0x1.a9b66290ea1a3p-1 },
    { -0x1.073879922ffeep-1, 0x1.b728345196e3ep-1 },
    { -0x1.e2b5d3806f63bp-2, 0x1.c38b2f180bdb1p-1 },
    { -0x1.b5d1009e15cc0p-2, 0x1.ced7af43cc773p-1 },
    { -0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-1 },
    { -0x1.58f9a75ab1fddp-2, 0x1.e212104f686e5p-1 },
    { -0x1.294062ed59f06p-2, 0x1.e9f4156c62ddap-1 },
    { -0x1.f19f97b215f1bp-3, 0x1.f0a7efb9230d7p-1 },
    { -0x1.8f8b83c69a60bp-3, 0x1.f6297cff75cb0p-1 },
    { -0x1.2c8106e8e613ap-3, 0x1.fa7557f08a517p-1 },
    { -0x1.917a6bc29b42cp-4, 0x1.fd88da3d12526p-1 },
    { -0x1.91f65f10dd814p-5, 0x1.ff621e3796d7ep-1 },
};

// Minimax polynomials on z = r^2 in [0, (pi/128 (1 + 2^-20))^2]: sin r = r (1 + S0 z + S1 z^2)
// within 2^-49.1, cos r = 1 + C0 z + C1 z^2 within 2^-46.3 (relative).
constexpr double S0 = -0x1.555555544482ep-3;
constexpr double S1 = 0x1.110fabb356cedp-7;
constexpr double C0 = -0x1.fffffffc45164p-2;
constexpr double C1 = 0x1.5552e3ef53745p-5;

// The fast path's error. With u = 2^-53 the double's unit roundoff, y* = sin(k pi/64 + r*) the
// exact result (or the cosine: the same with k + 32), r* = x - k pi/64, s and c the table's
// sine and cosine of k pi/64 (each within u), and y = (s + c r) + z (...) the result:
//   - |s| <= 2 |y*| and |c r*| <= |y*| (to 1 + 2^-12): y* is small only where k pi/64 + r* is
//     near a multiple of pi, and then s = 0 or k pi/64 is at least pi/64 from it while
//     |r*| <= pi/128, so that |sin(k pi/64 + r*)| >= sin(pi/128) >= |r*| and at most halves s;
//   - the reduction: |r - r*| <= 2^-52 |r*| + 2^-82 below 2^9, 2^-52 |r*| + 2^-90 below 2^20
//     (ReduceMedium), 2^-48.7 |r*| above (ReduceHuge). Where y* is small, |r*| >= 2^-27.8 (the
//     distance of every float below 2^20 from a multiple of pi/2), so the absolute terms are
//     below 2^-54 |r*|; |dy/dr| <= 1 and |r*| <= |y*|: at most 2^-51.7 |y*| below 2^20 and
//     2^-48.7 |y*| above;
//   - the polynomials: 2^-46.3 on cos r and 2^-49.1 on sin r / r, times |s| and |c r|:
//     2^-45.3 |y*| + 2^-49.1 |y*|;
//   - the table: u |s| + u |c r| <= 3u |y*|;
//   - the roundings of c r, s + c r and the last sum, 3u |y*|; those inside the z (...) term,
//     which is below 2^-11 |y*|, and of the folded coefficients add less than 2^-60 |y*|.
// In all, |y - y*| <= 2^-45.1 |y*| (2^-45.06 above 2^20). With 2^e <= |y| < 2^(e+1) that is
// less than 2^7.94 ulps of y (2^(e-52)), within the margin below: y rounds to the float y*
// rounds to unless its 29 bits below float precision lie within 512 ulps of the midpoint
// 2^28. (The exhaustive run finds no misrounding with the margin at 128, 2^7 ulps, and 80 at 64.)
constexpr uint64_t MidpointMargin = 512;

TESK_TRIG_INLINE bool NearMidpoint( double Y ) noexcept
{
    return ( ( Bits( Y ) - ( 0x10000000u - MidpointMargin ) ) & 0x1FFFFFFFu ) <= 2 * MidpointMargin;
}

// float to double. The x86-64 instruction keeps the upper half of its destination register;
// left to themselves compilers may pick a destination that the previous call wrote last (clang
// does), which chains the calls of a loop together. Clearing it first breaks that chain.
TESK_TRIG_INLINE double ToDouble( float X ) noexcept
{
#if defined( TESK_TRIG_GNU ) && defined( __x86_64__ ) && !defined( __AVX__ )
    double Result;
    // Both operand orders: a unit built with -masm=intel reads the template in Intel's.
    __asm__( "xorpd %0, %0\n\t{cvtss2sd %1, %0|cvtss2sd %0, %1}" : "=&x"( Result ) : "x"( X ) );
    return Result;
#else
    return X;
#endif
}

// x = Index pi/64 + R, Index modulo 128 (not yet reduced).
struct CFastReduced
{
    double R;
    uint32_t Index;
};

// For |x| < 2^20: x - k P1 (or Q1) is exact, and so are the other products but the last; r is
// within 2^-52 |r| + 2^-82 of x - k pi/64. Every float there lies at least 2^-27.8 from a
// multiple of pi/2 (at 252.898209), where the relative error of the result is the largest.
template <int Pieces>
TESK_TRIG_INLINE CFastReduced ReduceMedium( float X ) noexcept
{
    const double x = ToDouble( X );
    const double t = x * InvStep + RoundShift;
    const double k = t - RoundShift;
    const double r = Pieces == 2 ? ( x - k * Step2Part1 ) - k * Step2Part2
                                 : ( ( x - k * Step3Part1 ) - k * Step3Part2 ) - k * Step3Part3;
    // t's low bits are k's two's complement.
    return { r, static_cast<uint32_t>( Bits( t ) ) };
}

// The table with the polynomials folded in: with s = sin(k pi/64) and c = cos(k pi/64),
// sin(k pi/64 + r) = s cos r + c sin r = (s + c r) + z ((s C0 + c S0 r) + z (s C1 + c S1 r)),
// six multiplications where the two polynomials and their sum take nine. The products of the
// table's values and the coefficients are rounded once, here. An entry fills 64 bytes, so that
// its offset is the index shifted and it lies in one cache line.
struct alignas( 64 ) CTerms
{
    double S;
    double C;
    double SC0;
    double CS0;
    double SC1;
    double CS1;
};

struct CTermsTable
{
    CTerms Entry[128];
};

constexpr CTermsTable MakeTerms() noexcept
{
    CTermsTable Table = {};
    for ( int k = 0; k < 128; ++k )
    {
        const double Sk = SinCosTable[k][0];
        const double Ck = SinCosTable[k][1];
        Table.Entry[k] = { Sk, Ck, Sk * C0, Ck * S0, Sk * C1, Ck * S1 };
    }
    return Table;
}

constexpr CTermsTable Terms = MakeTerms();

TESK_TRIG_INLINE double SinOfSum( const CTerms& T, double r, double z ) noexcept
{
    return ( T.S + T.C * r ) + z * ( ( T.SC0 + T.CS0 * r ) + z * ( T.SC1 + T.CS1 * r ) );
}

// sin(k pi/64 + r), and cos(k pi/64 + r) = sin((k + 32) pi/64 + r); z = r^2.
TESK_TRIG_INLINE double SinOf( const CFastReduced& A, double z ) noexcept
{
    return SinOfSum( Terms.Entry[A.Index & 127u], A.R, z );
}

TESK_TRIG_INLINE double CosOf( const CFastReduced& A, double z ) noexcept
{
    return SinOfSum( Terms.Entry[( A.Index + 32u ) & 127u], A.R, z );
}

// Both at once. With g++ and clang, as pairs (the sine's terms of entry k, the cosine's of
// entry k + 32), each operation on both lanes the one the single functions do on each: the
// same bits for about half the floating-point work. CBoth is the pair (sine, cosine).
#if defined( TESK_TRIG_GNU )
typedef double CPair __attribute__( ( vector_size( 16 ) ) );
typedef CPair CBoth;

struct alignas( 16 ) CPairTerms
{
    double S[2];
    double C[2];
    double SC0[2];
    double CS0[2];
    double SC1[2];
    double CS1[2];
};

struct CPairTable
{
    CPairTerms Entry[128];
};

constexpr CPairTable MakePairs() noexcept
{
    CPairTable Table = {};
    for ( int k = 0; k < 128; ++k )
    {
        const CTerms& A = Terms.Entry[k];
        const CTerms& B = Terms.Entry[( k + 32 ) & 127];
        Table.Entry[k] = { { A.S, B.S },     { A.C, B.C },     { A.SC0, B.SC0 },
                           { A.CS0, B.CS0 }, { A.SC1, B.SC1 }, { A.CS1, B.CS1 } };
    }
    return Table;
}

constexpr CPairTable PairTerms = MakePairs();

TESK_TRIG_INLINE CPair Load( const double ( &Lanes )[2] ) noexcept
{
    CPair Value;
    std::memcpy( &Value, Lanes, sizeof Value );
    return Value;
}

TESK_TRIG_INLINE CBoth BothOf( const CFastReduced& A ) noexcept
{
    const double z = A.R * A.R;
    const CPairTerms& T = PairTerms.Entry[A.Index & 127u];
    const CPair r = { A.R, A.R };
    const CPair zz = { z, z };
    return ( Load( T.S ) + Load( T.C ) * r ) +
           zz * ( ( Load( T.SC0 ) + Load( T.CS0 ) * r ) + zz * ( Load( T.SC1 ) + Load( T.CS1 ) * r ) );
}
#else
struct CBoth
{
    double Sin;
    double Cos;
};

TESK_TRIG_INLINE CBoth BothOf( const CFastReduced& A ) noexcept
{
    const double z = A.R * A.R;
    return { SinOf( A, z ), CosOf( A, z ) };
}
#endif

// ---- Below pi/4: polynomials in x, no reduction ----

// Minimax polynomials on z = x^2 in [2^-24, (pi/4)^2], relative error, with these coefficients:
// sin x = x + x z (S1 + S2 z + S3 z^2 + S4 z^3 + S5 z^4) within 2^-47.5 and
// cos x = 1 + z (C1 + C2 z + ... + C6 z^5) within 2^-53.4 (of sin x and cos x).
constexpr double SmallS[5] = { -0x1.5555555552239p-3, 0x1.1111110c87336p-7, -0x1.a019f93968f27p-13,
                               0x1.71d76d1688cd9p-19, -0x1.a961a183ee270p-26 };
constexpr double SmallC[6] = { -0x1.fffffffffff96p-2, 0x1.555555554f0abp-5,   -0x1.6c16c1640aac6p-10,
                               0x1.a019f81cb6734p-16, -0x1.27df4609bbb02p-22, 0x1.1b8b9943c0bd6p-29 };

// In Estrin's scheme, for 2^-12 <= |x| < pi/4 (x exact: a float), z = x x, z2 = z z, b = x z:
//   sin x = (x + b (S1 + S2 z)) + (b z2) ((S3 + S4 z) + z2 S5),
// five products deep where Horner's scheme is nine. Its error, with u = 2^-53 and |sin x| >=
// 0.9 |x| here: z, b and the product b (..) carry at most 4.1u together, on a term of at most
// 0.103 |x|; the next sum u of the result; the term (b z2) (..), below 5e-5 |x|, 9.1u of it;
// the last sum u: 2u |y| + 0.47u |sin x| in all, and with the polynomial's 2^-47.5 the result
// is within 2^-47.4 |sin x|, 49 ulps of it (the rounding test's margin is 512, see above).
TESK_TRIG_INLINE double SmallSin( double x ) noexcept
{
    const double z = x * x;
    const double z2 = z * z;
    const double b = x * z;
    return ( x + b * ( SmallS[0] + SmallS[1] * z ) ) + ( b * z2 ) * ( ( SmallS[2] + SmallS[3] * z ) + z2 * SmallS[4] );
}

//   cos x = ((1 + C1 z) + z2 (C2 + C3 z)) + (z2 z2) ((C4 + C5 z) + z2 C6),
// four products deep. C1 z (at most 0.31) carries 2u of itself, 0.62u; the sums 1 + C1 z,
// + z2 (..) and the last, u each of at most 1; the term z2 (..) (at most 0.017) 5u of itself,
// 0.09u; the last term is below 4e-6: 3.7u absolute in all, 5.3u of cos x >= 0.707. With the
// polynomial's 2^-53.4 the result is within 2^-50.4 of cos x.
TESK_TRIG_INLINE double SmallCos( double x ) noexcept
{
    const double z = x * x;
    const double z2 = z * z;
    return ( ( 1.0 + SmallC[0] * z ) + z2 * ( SmallC[1] + SmallC[2] * z ) ) +
           ( z2 * z2 ) * ( ( SmallC[3] + SmallC[4] * z ) + z2 * SmallC[5] );
}

#if defined( TESK_TRIG_GNU )
// Both as two lanes, y = (a + b u1) + (b z2) u2 with a = (x, 1), b = a z:
//   u1 = (S1, C1) + (S2, C2) z, u2 = ((S3, C3) + (S4, C4) z) + z2 ((S5, C5) + (0, C6) z).
// The sine's lane is SmallSin's operations exactly (S5 + 0 z is S5). The cosine's is
// (1 + z (C1 + C2 z)) + (z z2) ((C3 + C4 z) + z2 (C5 + C6 z)), another order than SmallCos's,
// within 2^-50.7 of cos x (z (..), at most 0.31, carries 3.1u of itself; the term (z z2) (..),
// at most 3.3e-4, 8u; the two sums u each: 3u absolute, 4.2u of cos x, and the polynomial):
// its double may differ from Cos's, the float it rounds to does not.
TESK_TRIG_INLINE CBoth SmallBoth( double x ) noexcept
{
    const CPair xx = { x, x };
    const CPair zz = xx * xx;
    const CPair zz2 = zz * zz;
    const CPair a = { x, 1.0 };
    const CPair b = a * zz;
    const CPair u1 = CPair{ SmallS[0], SmallC[0] } + CPair{ SmallS[1], SmallC[1] } * zz;
    const CPair u2 = ( CPair{ SmallS[2], SmallC[2] } + CPair{ SmallS[3], SmallC[3] } * zz ) +
                     zz2 * ( CPair{ SmallS[4], SmallC[4] } + CPair{ 0.0, SmallC[5] } * zz );
    return ( a + b * u1 ) + ( b * zz2 ) * u2;
}
#else
TESK_TRIG_INLINE CBoth SmallBoth( double x ) noexcept
{
    return { SmallSin( x ), SmallCos( x ) };
}
#endif

// ---- Double-double arithmetic (Dekker, Knuth), without fused multiply-add ----

struct CDouble2
{
    double Hi;
    double Lo;
};

// |A| >= |B| or A == 0: A + B exactly as Hi + Lo.
CDouble2 FastTwoSum( double A, double B ) noexcept
{
    const double S = A + B;
    return { S, B - ( S - A ) };
}

CDouble2 TwoSum( double A, double B ) noexcept
{
    const double S = A + B;
    const double Bv = S - A;
    return { S, ( A - ( S - Bv ) ) + ( B - Bv ) };
}

// Veltkamp's split into two halves of 26 bits.
CDouble2 Split( double A ) noexcept
{
    const double C = 134217729.0 * A; // 2^27 + 1
    const double Hi = C - ( C - A );
    return { Hi, A - Hi };
}

CDouble2 TwoProduct( double A, double B ) noexcept
{
    const double P = A * B;
    const CDouble2 As = Split( A );
    const CDouble2 Bs = Split( B );
    return { P, ( ( ( As.Hi * Bs.Hi - P ) + As.Hi * Bs.Lo ) + As.Lo * Bs.Hi ) + As.Lo * Bs.Lo };
}

CDouble2 Add( CDouble2 A, CDouble2 B ) noexcept
{
    CDouble2 S = TwoSum( A.Hi, B.Hi );
    const CDouble2 T = TwoSum( A.Lo, B.Lo );
    S = FastTwoSum( S.Hi, S.Lo + T.Hi );
    return FastTwoSum( S.Hi, S.Lo + T.Lo );
}

CDouble2 Multiply( CDouble2 A, CDouble2 B ) noexcept
{
    const CDouble2 P = TwoProduct( A.Hi, B.Hi );
    return FastTwoSum( P.Hi, P.Lo + ( A.Hi * B.Lo + A.Lo * B.Hi ) );
}

CDouble2 Negate( CDouble2 A ) noexcept
{
    return { -A.Hi, -A.Lo };
}

// pi/2 within 2^-109.
constexpr CDouble2 Pio2 = { 0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54 };

// sin r = r (sum of (-1)^i z^i / (2i + 1)!), cos r = sum of (-1)^i z^i / (2i)!, i = 0 to 13:
// for z <= (pi/4)^2 the first term left out is below 2^-100 of the sum.
constexpr int TaylorTerms = 14;
constexpr CDouble2 SinTaylor[TaylorTerms] = {
    { 0x1p+0, 0.0 },
    { -0x1.5555555555555p-3, -0x1.5555555555555p-57 },
    { 0x1.1111111111111p-7, 0x1.1111111111111p-63 },
    { -0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73 },
    { 0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73 },
    { -0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80 },
    { 0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87 },
    { -0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97 },
    { 0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103 },
    { -0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112 },
    { 0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120 },
    { -0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130 },
    { 0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139 },
    { -0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149 },
};
constexpr CDouble2 CosTaylor[TaylorTerms] = {
    { 0x1p+0, 0.0 },
    { -0x1p-1, 0.0 },
    { 0x1.5555555555555p-5, 0x1.5555555555555p-59 },
    { -0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65 },
    { 0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76 },
    { -0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76 },
    { 0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83 },
    { -0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92 },
    { 0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101 },
    { -0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107 },
    { 0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120 },
    { -0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124 },
    { 0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135 },
    { -0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd16540p-143 },
};

CDouble2 Taylor( const CDouble2* C, CDouble2 Z ) noexcept
{
    CDouble2 Sum = C[TaylorTerms - 1];
    for ( int i = TaylorTerms - 2; i >= 0; --i )
    {
        Sum = Add( Multiply( Sum, Z ), C[i] );
    }
    return Sum;
}

// ---- Payne and Hanek's reduction, in integers ----

// The bits of 2/pi, 32 to a word: word i (i >= 1) holds the bits of weight 2^-(32i - 31) down to
// 2^-32i; word 0 stands for the zero bits of weight 2^31 down to 2^0.
constexpr uint32_t TwoOverPi[10] = { 0x00000000u, 0xA2F9836Eu, 0x4E441529u, 0xFC2757D1u, 0xF534DDC0u,
                                     0xDB629599u, 0x3C439041u, 0xFE5163ABu, 0xDEBBC561u, 0xB7246E3Au };

// x = Index Unit + R, |R| <= Unit/2 (within 2^-100 relative), Index modulo 2^IntBits.
struct CReduced
{
    CDouble2 R;
    uint32_t Index;
};

// For |x| >= pi/4 (called for no less): x = m 2^e with m an integer of 24 bits. The bits of 2/pi
// of weight 2^(2-e) and above add multiples of 4 to |x| 2/pi, so the 160 bits from weight
// 2^(1-e) on, times m, give |x| 2/pi modulo 4 as P 2^-158 (the bits after those add less than
// 2^-134). The top IntBits bits of P are then the integer part of |x| 2^IntBits / (2 pi) modulo
// 2^IntBits, and the rest its fraction, which is rounded to the nearest integer; Unit is
// 2 pi / 2^IntBits.
CReduced ReduceLarge( float X, int IntBits, CDouble2 Unit ) noexcept
{
    const uint32_t XBits = Bits( X );
    const uint64_t M = ( XBits & 0x007FFFFFu ) | 0x00800000u;
    const int E = static_cast<int>( ( XBits >> 23 ) & 0xFFu ) - 150;
    // The window starts at the bit of weight 2^(1-e), at most 25 bits into word 0.
    const int Position = E - 1 + 31;
    const int Word = Position >> 5;
    const int WindowShift = Position & 31;
    uint32_t Window[5];
    for ( int i = 0; i < 5; ++i )
    {
        const uint64_t Pair = ( static_cast<uint64_t>( TwoOverPi[Word + i] ) << 32 ) | TwoOverPi[Word + i + 1];
        Window[i] = static_cast<uint32_t>( Pair >> ( 32 - WindowShift ) );
    }
    // P = M * Window modulo 2^160, most significant word first.
    uint32_t P[5];
    uint64_t Carry = 0;
    for ( int i = 4; i >= 0; --i )
    {
        const uint64_t Product = M * Window[i] + Carry;
        P[i] = static_cast<uint32_t>( Product );
        Carry = Product >> 32;
    }
    // The integer bits, plus one when the fraction is 1/2 or more: the fraction, read as a
    // signed 160-bit number F 2^-160 after dropping those bits, is then in [-1/2, 1/2).
    uint32_t Index = ( P[0] >> ( 32 - IntBits ) ) + ( ( P[0] >> ( 31 - IntBits ) ) & 1u );
    uint32_t F[5];
    for ( int i = 0; i < 5; ++i )
    {
        F[i] = ( P[i] << IntBits ) | ( i < 4 ? P[i + 1] >> ( 32 - IntBits ) : 0u );
    }
    const bool Negative = ( F[0] & 0x80000000u ) != 0;
    if ( Negative )
    {
        uint64_t Borrow = 1;
        for ( int i = 4; i >= 0; --i )
        {
            const uint64_t Sum = static_cast<uint64_t>( ~F[i] ) + Borrow;
            F[i] = static_cast<uint32_t>( Sum );
            Borrow = Sum >> 32;
        }
    }
    // |F| in three 64-bit words, shifted until its top bit is bit 191; then 53 + 64 bits of it.
    uint64_t A[3] = { ( static_cast<uint64_t>( F[0] ) << 32 ) | F[1], ( static_cast<uint64_t>( F[2] ) << 32 ) | F[3],
                      static_cast<uint64_t>( F[4] ) << 32 };
    int LeadingZeros = 0;
    while ( A[0] == 0 && LeadingZeros < 192 )
    {
        A[0] = A[1];
        A[1] = A[2];
        A[2] = 0;
        LeadingZeros += 64;
    }
    CReduced Result = { { 0.0, 0.0 }, 0 };
    if ( A[0] != 0 )
    {
        const int Shift = CountLeadingZeros( A[0] );
        LeadingZeros += Shift;
        const uint64_t Top = Shift == 0 ? A[0] : ( A[0] << Shift ) | ( A[1] >> ( 64 - Shift ) );
        const uint64_t Next = Shift == 0 ? A[1] : ( A[1] << Shift ) | ( A[2] >> ( 64 - Shift ) );
        // |F| 2^-160 = Top 2^-(64 + z) + Next 2^-(128 + z), z = LeadingZeros.
        const double Hi = static_cast<double>( Top >> 11 ) * Pow2( -53 - LeadingZeros );
        const double Lo =
            static_cast<double>( ( ( Top & 0x7FFu ) << 53 ) | ( Next >> 11 ) ) * Pow2( -117 - LeadingZeros );
        Result.R = Multiply( FastTwoSum( Hi, Lo ), Unit );
        if ( Negative )
        {
            Result.R = Negate( Result.R );
        }
    }
    Result.Index = Index;
    // -x = (-Index) Unit + (-R).
    if ( XBits & 0x80000000u )
    {
        Result.R = Negate( Result.R );
        Result.Index = 0u - Result.Index;
    }
    Result.Index &= ( 1u << IntBits ) - 1u;
    return Result;
}

// ---- Slow path ----

// The float nearest to A.Hi + A.Lo (|A.Lo| at most half an ulp of A.Hi, A.Hi of a normal float's
// magnitude): only when A.Hi lies on a midpoint between two floats does A.Lo decide.
float RoundToFloat( CDouble2 A ) noexcept
{
    uint64_t HiBits = Bits( A.Hi );
    if ( ( HiBits & 0x1FFFFFFFu ) == 0x10000000u && A.Lo != 0.0 )
    {
        // One ulp of A.Hi toward A.Lo: no longer a midpoint, and on the same side of it.
        const bool Away = ( A.Lo > 0.0 ) == ( A.Hi > 0.0 );
        HiBits = Away ? HiBits + 1 : HiBits - 1;
    }
    return static_cast<float>( DoubleFromBits( HiBits ) );
}

// Sine (Which 0) or cosine (Which 1) of a finite X, in double-double, within 2^-98 relative:
//   - the reduction: the 160-bit window leaves out less than 2^-134 of |x| 2/pi modulo 4, and
//     the fraction taken is at least 2^-29.9 (the closest float to a multiple of pi/2 is
//     2^-29.2 from it), so 2^-104 of it; Hi + Lo keep 117 bits of it (2^-117); pi/2 is within
//     2^-109; the double-double product within 2^-104: R within 2^-102.9 of x - q pi/2;
//   - the series: the first term left out is below 2^-100 of the sum for |r| <= pi/4; the 13
//     Horner steps in double-double, each a product and a sum within about 2^-104 and 2^-105,
//     and the coefficients within 2^-107, together below 2^-98.6; the sine's last product
//     2^-104;
// together below 2^-98.2. The exact results closest to a midpoint between two floats are
// 2^-31.9 ulps of the float, so at least 2^-56 relative, from it (the exhaustive run over all
// 2^32 floats finds them; no argument can bound that distance in advance, and tests/trig
// keeps the closest). The slow path's result is far closer than that to the exact value, so
// it lies on the same side of every midpoint, and RoundToFloat gives the correctly rounded
// float.
TESK_TRIG_COLD float Precise( uint32_t XBits, uint32_t Which ) noexcept
{
    const float X = FloatFromBits( XBits );
    const uint32_t Magnitude = Bits( X ) & 0x7FFFFFFFu;
    if ( Magnitude < TinyBits )
    {
        return Which == 0 ? X : 1.0f;
    }
    CReduced Reduced;
    if ( Magnitude < QuarterPiBits )
    {
        Reduced = { { static_cast<double>( X ), 0.0 }, 0 };
    }
    else
    {
        Reduced = ReduceLarge( X, 2, Pio2 );
    }
    // sin(q pi/2 + r): sin r, cos r, -sin r, -cos r; the cosine is the sine a quadrant on.
    const uint32_t Quadrant = ( Reduced.Index + Which ) & 3u;
    const CDouble2 R = Reduced.R;
    const CDouble2 Z = Multiply( R, R );
    CDouble2 Y = ( Quadrant & 1u ) ? Taylor( CosTaylor, Z ) : Multiply( R, Taylor( SinTaylor, Z ) );
    if ( Quadrant & 2u )
    {
        Y = Negate( Y );
    }
    return RoundToFloat( Y );
}

float NotANumber( float X ) noexcept
{
    const uint32_t XBits = Bits( X );
    // A NaN quieted, an infinity the default NaN.
    return FloatFromBits( ( XBits & 0x7FFFFFFFu ) > InfinityBits ? XBits | 0x00400000u : 0x7FC00000u );
}

// ---- The functions ----

// pi/64 within 2^-114.
constexpr CDouble2 Step = { Pio2.Hi * 0x1p-5, Pio2.Lo * 0x1p-5 };

// A B = High 2^64 + Low, for A < 2^32.
struct CProduct128
{
    uint64_t High;
    uint64_t Low;
};

TESK_TRIG_INLINE CProduct128 Multiply128( uint64_t A, uint64_t B ) noexcept
{
#if defined( TESK_TRIG_GNU ) && defined( __SIZEOF_INT128__ )
    __extension__ typedef unsigned __int128 Word128;
    const Word128 Product = static_cast<Word128>( A ) * B;
    return { static_cast<uint64_t>( Product >> 64 ), static_cast<uint64_t>( Product ) };
#else
    return { ( A * ( B >> 32 ) + ( ( A * ( B & 0xFFFFFFFFu ) ) >> 32 ) ) >> 32, A * B };
#endif
}

// int64 to double, its destination register cleared first (see ToDouble).
TESK_TRIG_INLINE double ToDouble( int64_t N ) noexcept
{
#if defined( TESK_TRIG_GNU ) && defined( __x86_64__ ) && !defined( __AVX__ )
    double Result;
    __asm__( "xorpd %0, %0\n\t{cvtsi2sdq %1, %0|cvtsi2sd %0, %1}" : "=&x"( Result ) : "r"( N ) );
    return Result;
#else
    return static_cast<double>( N );
#endif
}

// For 2^20 <= |x| < 2^128, x = m 2^e with m an integer of 24 bits and -3 <= e <= 104: |x| 64/pi
// modulo 128 is m (2^e 64/pi modulo 128), and 2^e 64/pi modulo 128 is the bits of 2/pi of
// weight 2^(1-e) and below. HugeWindows holds 128 of them for each e, as a fixed-point number
// V with 7 integer and 121 fraction bits; m V modulo 2^128 is then |x| 64/pi modulo 128 within
// m 2^-121 < 2^-97.
struct CWindow
{
    uint64_t Hi;
    uint64_t Lo;
};

struct CWindows
{
    CWindow Entry[108];
};

// 64 bits of 2/pi from the one of weight 2^(31 - First) (TwoOverPi's numbering).
constexpr uint64_t TwoOverPiBits( int First ) noexcept
{
    uint64_t Word = 0;
    for ( int t = First; t < First + 64; ++t )
    {
        Word = ( Word << 1 ) | ( ( TwoOverPi[t >> 5] >> ( 31 - ( t & 31 ) ) ) & 1u );
    }
    return Word;
}

// Entry i for the biased exponent 147 + i (e = i - 3): the window starts at weight 2^(1-e),
// bit 30 + e of TwoOverPi, and ends at bit 157 + e <= 261, within its 288.
constexpr CWindows MakeHugeWindows() noexcept
{
    CWindows Windows = {};
    for ( int i = 0; i < 108; ++i )
    {
        Windows.Entry[i] = { TwoOverPiBits( 27 + i ), TwoOverPiBits( 91 + i ) };
    }
    return Windows;
}

constexpr CWindows HugeWindows = MakeHugeWindows();

// pi/64 2^-64, for a positive and a negative x.
constexpr double HugeUnit[2] = { 0x1.921fb54442d18p-69, -0x1.921fb54442d18p-69 };
// The fraction F 2^-64 must be at least 2^-15 in magnitude: below, its truncation (less than
// 2^-64 + 2^-97) would be more than 2^-49 of it.
constexpr uint64_t HugeFractionLimit = uint64_t( 1 ) << 49;

// Arguments whose fraction is that small (about one in 2^14), with the 160-bit reduction.
CFastReduced ReduceHugeClose( uint32_t XBits ) noexcept
{
    const CReduced Reduced = ReduceLarge( FloatFromBits( XBits ), 7, Step );
    return { Reduced.R.Hi, Reduced.Index };
}

// |x| 64/pi = K + F 2^-64 with F the signed fraction of P = m V modulo 2^128 (|F 2^-64| <= 1/2,
// K rounded to nearest, modulo 128); then r = F 2^-64 pi/64, within 2^-48.7 |r| (the truncation
// of P and of the window 2^-49, the conversion of F, the constant and the product 2^-53 each).
// With Signed a negative x takes -K and -r; without, the reduction is of |x|. Where
// the fraction is too small, Close is set and the result is not to be used: the caller's
// fallback is then a call of its own whole function, so that the common path keeps no frame.
template <bool Signed>
TESK_TRIG_INLINE CFastReduced ReduceHuge( uint32_t XBits, bool& Close ) noexcept
{
    const uint32_t Magnitude = XBits & 0x7FFFFFFFu;
    const CWindow& V = HugeWindows.Entry[( Magnitude - MediumLimitBits ) >> 23];
    const uint64_t M = ( Magnitude & 0x007FFFFFu ) | 0x00800000u;
    const CProduct128 Product = Multiply128( M, V.Lo );
    const uint64_t High = M * V.Hi + Product.High;
    const uint64_t F = ( High << 7 ) | ( Product.Low >> 57 );
    Close = F + HugeFractionLimit < 2 * HugeFractionLimit;
    const uint32_t K = static_cast<uint32_t>( ( High + ( uint64_t( 1 ) << 56 ) ) >> 57 );
    if ( !Signed )
    {
        return { ToDouble( static_cast<int64_t>( F ) ) * HugeUnit[0], K };
    }
    const uint32_t Sign = 0u - ( XBits >> 31 );
    return { ToDouble( static_cast<int64_t>( F ) ) * HugeUnit[XBits >> 31], ( K ^ Sign ) - Sign };
}

template <uint32_t Which>
TESK_TRIG_INLINE float Finish( uint32_t XBits, const CFastReduced& Reduced ) noexcept
{
    const double z = Reduced.R * Reduced.R;
    const double y = Which == 0 ? SinOf( Reduced, z ) : CosOf( Reduced, z );
    return NearMidpoint( y ) ? Precise( XBits, Which ) : static_cast<float>( y );
}

// Above 2^20 where ReduceHuge sets Close.
template <uint32_t Which>
TESK_TRIG_COLD float SinOrCosHugeClose( uint32_t XBits ) noexcept
{
    return Finish<Which>( XBits, ReduceHugeClose( XBits ) );
}

// The arguments outside [2^-12, 2^9) and [2^20, infinity): tiny ones on their bits, before any
// floating-point operation (so that a denormal gives its correctly rounded sine x and cosine 1
// also where the thread flushes denormals to zero), the three-piece reduction from 2^9 to 2^20,
// infinities and NaNs.
template <uint32_t Which>
TESK_TRIG_NOINLINE float SinOrCosOutside( float X, uint32_t XBits ) noexcept
{
    const uint32_t Magnitude = XBits & 0x7FFFFFFFu;
    if ( Magnitude < MediumLimitBits )
    {
        if ( Magnitude < TinyBits )
        {
            return Which == 0 ? X : 1.0f;
        }
        return Finish<Which>( XBits, ReduceMedium<3>( X ) );
    }
    return NotANumber( X );
}

// 1 and -1, by the sign bit.
constexpr double SignFactor[2] = { 1.0, -1.0 };

// [2^20, infinity), inline: the out-of-line call and its second look at the argument cost more
// than a tenth of the time here. Both functions reduce |x|; the sine, odd, then takes the sign
// of x by an exact product, cheaper here than the integer operations of a signed reduction.
template <uint32_t Which>
TESK_TRIG_INLINE float SinOrCosHuge( uint32_t XBits ) noexcept
{
    bool Close;
    const CFastReduced Reduced = ReduceHuge<false>( XBits, Close );
    if ( Close )
    {
        return SinOrCosHugeClose<Which>( XBits );
    }
    const double z = Reduced.R * Reduced.R;
    const double y = Which == 0 ? SinOf( Reduced, z ) * SignFactor[XBits >> 31] : CosOf( Reduced, z );
    return NearMidpoint( y ) ? Precise( XBits, Which ) : static_cast<float>( y );
}

// [2^-12, 2^9), the common arguments, in one test of the bits.
TESK_TRIG_INLINE bool Common( uint32_t XBits ) noexcept
{
    return ( XBits & 0x7FFFFFFFu ) - TinyBits < SmallLimitBits - TinyBits;
}

// [pi/4, 2^9) is the straight path; below pi/4 the polynomials in x, above 2^20 the integer
// reduction, the rest out of line. The slow path gets the argument's bits, not X itself, so
// that X dies at its conversion to double.
template <uint32_t Which>
TESK_TRIG_INLINE float SinOrCos( float X ) noexcept
{
    const uint32_t XBits = Bits( X );
    if ( TESK_TRIG_UNLIKELY( !Common( XBits ) ) )
    {
        if ( ( XBits & 0x7FFFFFFFu ) - MediumLimitBits < InfinityBits - MediumLimitBits )
        {
            return SinOrCosHuge<Which>( XBits );
        }
        return SinOrCosOutside<Which>( X, XBits );
    }
    if ( TESK_TRIG_UNLIKELY( ( XBits & 0x7FFFFFFFu ) < QuarterPiBits ) )
    {
        const double x = ToDouble( X );
        const double y = Which == 0 ? SmallSin( x ) : SmallCos( x );
        return NearMidpoint( y ) ? Precise( XBits, Which ) : static_cast<float>( y );
    }
    return Finish<Which>( XBits, ReduceMedium<2>( X ) );
}

// Either of the pair near a midpoint: one call, so that the common path has no call to make.
TESK_TRIG_COLD void PreciseEither( uint32_t XBits, double ySin, double yCos, float& S, float& C ) noexcept
{
    S = NearMidpoint( ySin ) ? Precise( XBits, 0 ) : static_cast<float>( ySin );
    C = NearMidpoint( yCos ) ? Precise( XBits, 1 ) : static_cast<float>( yCos );
}

#if defined( TESK_TRIG_SSE2 )
// NearMidpoint of a double whose low word is Low: the test reads the 29 low bits only.
TESK_TRIG_INLINE bool NearMidpointLow( uint32_t Low ) noexcept
{
    return ( ( Low - ( 0x10000000u - MidpointMargin ) ) & 0x1FFFFFFFu ) <= 2 * MidpointMargin;
}
#endif

#if defined( TESK_TRIG_GNU )
TESK_TRIG_INLINE double SineOf( const CBoth& y ) noexcept
{
    return y[0];
}

TESK_TRIG_INLINE double CosineOf( const CBoth& y ) noexcept
{
    return y[1];
}
#else
TESK_TRIG_INLINE double SineOf( const CBoth& y ) noexcept
{
    return y.Sin;
}

TESK_TRIG_INLINE double CosineOf( const CBoth& y ) noexcept
{
    return y.Cos;
}
#endif

// Either of the pair near a midpoint. Packed (x86-64): the two low words go to an integer
// register in one move, fewer vector operations, which bind the pair's throughput below 2^20;
// above, where the integer reduction binds, a move for each was faster (1.17 of sincosf's time
// against 1.24).
template <bool Packed>
TESK_TRIG_INLINE bool EitherNearMidpoint( const CBoth& y ) noexcept
{
#if defined( TESK_TRIG_SSE2 )
    if ( Packed )
    {
        const uint64_t Low =
            static_cast<uint64_t>( _mm_cvtsi128_si64( _mm_shuffle_epi32( _mm_castpd_si128( y ), 0x08 ) ) );
        return NearMidpointLow( static_cast<uint32_t>( Low ) ) || NearMidpointLow( static_cast<uint32_t>( Low >> 32 ) );
    }
#endif
    return NearMidpoint( SineOf( y ) ) || NearMidpoint( CosineOf( y ) );
}

// The pair's rounding test and its floats, on x86-64 in one conversion (each lane rounded as
// the scalar conversion rounds it).
template <bool Packed>
TESK_TRIG_INLINE void Both( uint32_t XBits, const CBoth& y, float& S, float& C ) noexcept
{
    if ( TESK_TRIG_UNLIKELY( EitherNearMidpoint<Packed>( y ) ) )
    {
        PreciseEither( XBits, SineOf( y ), CosineOf( y ), S, C );
        return;
    }
#if defined( TESK_TRIG_SSE2 )
    const __m128 Floats = _mm_cvtpd_ps( y );
    _mm_store_ss( &S, Floats );
    _mm_store_ss( &C, _mm_shuffle_ps( Floats, Floats, 1 ) );
#else
    S = static_cast<float>( SineOf( y ) );
    C = static_cast<float>( CosineOf( y ) );
#endif
}

// Above 2^20 where ReduceHuge sets Close.
TESK_TRIG_COLD void SinCosHugeClose( uint32_t XBits, float& S, float& C ) noexcept
{
    Both<false>( XBits, BothOf( ReduceHugeClose( XBits ) ), S, C );
}

TESK_TRIG_NOINLINE void SinCosOutside( float X, uint32_t XBits, float& S, float& C ) noexcept
{
    const uint32_t Magnitude = XBits & 0x7FFFFFFFu;
    if ( Magnitude < MediumLimitBits )
    {
        if ( Magnitude < TinyBits )
        {
            S = X;
            C = 1.0f;
            return;
        }
        Both<true>( XBits, BothOf( ReduceMedium<3>( X ) ), S, C );
        return;
    }
    S = C = NotANumber( X );
}

// [2^20, infinity), inline (see SinOrCosHuge).
TESK_TRIG_INLINE void SinCosHuge( uint32_t XBits, float& S, float& C ) noexcept
{
    bool Close;
    const CFastReduced Reduced = ReduceHuge<true>( XBits, Close );
    if ( Close )
    {
        SinCosHugeClose( XBits, S, C );
        return;
    }
    Both<false>( XBits, BothOf( Reduced ), S, C );
}

} // namespace

// Which sine and cosine the headers' rotation builders and sampler take (impl/AngleSinCos.h):
// every unit that includes them refers to the symbol of its own choice, and only this one is
// defined, so a unit that chose otherwise does not link.
#if defined( TESK_PORTABLE_TRIG ) && TESK_PORTABLE_TRIG
#if defined( _MSC_VER )
#pragma detect_mismatch( "TESK_PORTABLE_TRIG_of_tesk_core_and_every_unit_must_agree", "1" )
#endif
extern "C"
{
    extern const int
        tesk_core_library_built_without_TESK_PORTABLE_TRIG_so_rebuild_it_with_the_option_or_drop_the_definition;
    const int tesk_core_library_built_without_TESK_PORTABLE_TRIG_so_rebuild_it_with_the_option_or_drop_the_definition =
        1;
}
#else
#if defined( _MSC_VER )
#pragma detect_mismatch( "TESK_PORTABLE_TRIG_of_tesk_core_and_every_unit_must_agree", "0" )
#endif
extern "C"
{
    extern const int
        tesk_core_library_built_with_TESK_PORTABLE_TRIG_so_compile_every_unit_with_TESK_PORTABLE_TRIG_1_or_rebuild_it_without;
    const int
        tesk_core_library_built_with_TESK_PORTABLE_TRIG_so_compile_every_unit_with_TESK_PORTABLE_TRIG_1_or_rebuild_it_without =
            0;
}
#endif

namespace tesk
{

float Sin( float X ) noexcept
{
    return SinOrCos<0>( X );
}

float Cos( float X ) noexcept
{
    return SinOrCos<1>( X );
}

void SinCos( float X, float& S, float& C ) noexcept
{
    const uint32_t XBits = Bits( X );
    if ( TESK_TRIG_UNLIKELY( !Common( XBits ) ) )
    {
        if ( ( XBits & 0x7FFFFFFFu ) - MediumLimitBits < InfinityBits - MediumLimitBits )
        {
            SinCosHuge( XBits, S, C );
            return;
        }
        SinCosOutside( X, XBits, S, C );
        return;
    }
    if ( TESK_TRIG_UNLIKELY( ( XBits & 0x7FFFFFFFu ) < QuarterPiBits ) )
    {
        Both<true>( XBits, SmallBoth( ToDouble( X ) ), S, C );
        return;
    }
    Both<true>( XBits, BothOf( ReduceMedium<2>( X ) ), S, C );
}

} // namespace tesk
