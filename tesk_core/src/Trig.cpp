// Correctly rounded sine and cosine of a float.
//
// Fast path, in double: x = k pi/64 + r with |r| <= pi/128 (Cody and Waite's subtraction of a
// two- or three-piece pi/64 below 2^20, an integer Payne-Hanek reduction above); then
// sin x = sin(k pi/64) cos r + cos(k pi/64) sin r from a table of the 128 values of k modulo
// 128 and two short polynomials in r^2. The result is within 2^-44.5 of the exact value
// (relative), so it rounds to the right float unless it lies that close to the midpoint
// between two floats, which its low bits tell. Then, for about one argument in 2^19, the slow
// path evaluates sin or cos of x - q pi/2 (|r| <= pi/4) in double-double arithmetic (within
// 2^-95) and rounds that. Checked against MPFR for all 2^32 floats (tests/trig).
//
// Every operation is an IEEE-754 double operation in a fixed order (no fused multiply-add, no
// long double; the table is constants), so every platform that rounds doubles to nearest gives
// the same bits.
#include "tesk_core/Trig.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

#if !defined( FLT_EVAL_METHOD ) || FLT_EVAL_METHOD != 0
// x87 arithmetic (32-bit x86 without SSE2) rounds to extended precision first.
#error "the trigonometry needs double arithmetic rounded to double (FLT_EVAL_METHOD 0)"
#endif

#if defined( _MSC_VER ) && !defined( __clang__ )
#define TESK_TRIG_INLINE __forceinline
#define TESK_TRIG_COLD __declspec( noinline )
#define TESK_TRIG_NOINLINE __declspec( noinline )
#else
// The fast path's helpers are inlined into Sin, Cos and SinCos, so that those need no frame.
#define TESK_TRIG_INLINE inline __attribute__( ( always_inline ) )
// The slow path, taken for about one argument in 2^19.
#define TESK_TRIG_COLD __attribute__( ( noinline, cold ) )
// Arguments of 2^9 and more, infinities and NaNs: out of the common path, but not cold.
#define TESK_TRIG_NOINLINE __attribute__( ( noinline ) )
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
    int Count = 0;
    for ( uint64_t Bit = uint64_t( 1 ) << 63; ( Word & Bit ) == 0; Bit >>= 1 )
    {
        ++Count;
    }
    return Count;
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

// sin(k pi/64) and cos(k pi/64) for k = 0 to 127, each the double nearest to it (sin(0) as -0,
// so that sin(-0) comes out as -0).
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

// The fast result y is within 2^-44.5 |y| of the exact value: three times the polynomials'
// error (the two products of the sum partly cancel, by at most that factor) plus at most 2^-50
// from the reduction, the table and the roundings. With |y| < 2^(e+1) that is less than 2^8.5
// ulps of y (2^(e-52)), so y rounds to the right float unless its 29 bits below float
// precision lie within this many ulps of the midpoint 2^28.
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
#if ( defined( __GNUC__ ) || defined( __clang__ ) ) && defined( __x86_64__ ) && !defined( __AVX__ )
    double Result;
    __asm__( "xorpd %0, %0\n\tcvtss2sd %1, %0" : "=&x"( Result ) : "x"( X ) );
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

// sin r = r Qs, cos r = Qc.
struct CPolynomials
{
    double Qs;
    double Qc;
};

TESK_TRIG_INLINE CPolynomials Polynomials( double r ) noexcept
{
    const double z = r * r;
    const double z2 = z * z;
    return { ( 1.0 + S0 * z ) + S1 * z2, ( 1.0 + C0 * z ) + C1 * z2 };
}

// sin(k pi/64 + r) and cos(k pi/64 + r).
TESK_TRIG_INLINE double SinOf( const CFastReduced& A, const CPolynomials& P ) noexcept
{
    const double* T = SinCosTable[A.Index & 127u];
    return T[0] * P.Qc + ( T[1] * A.R ) * P.Qs;
}

TESK_TRIG_INLINE double CosOf( const CFastReduced& A, const CPolynomials& P ) noexcept
{
    const double* T = SinCosTable[A.Index & 127u];
    return T[1] * P.Qc - ( T[0] * A.R ) * P.Qs;
}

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

// Sine (Which 0) or cosine (Which 1) of a finite X, in double-double.
TESK_TRIG_COLD float Precise( float X, uint32_t Which ) noexcept
{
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

// For |x| >= 2^9: the three-piece reduction below 2^20, Payne-Hanek's above.
TESK_TRIG_INLINE CFastReduced ReduceLarger( float X ) noexcept
{
    if ( ( Bits( X ) & 0x7FFFFFFFu ) < MediumLimitBits )
    {
        return ReduceMedium<3>( X );
    }
    const CReduced Reduced = ReduceLarge( X, 7, Step );
    return { Reduced.R.Hi, Reduced.Index };
}

template <uint32_t Which>
TESK_TRIG_INLINE float Finish( uint32_t XBits, const CFastReduced& Reduced ) noexcept
{
    const CPolynomials P = Polynomials( Reduced.R );
    const double y = Which == 0 ? SinOf( Reduced, P ) : CosOf( Reduced, P );
    return NearMidpoint( y ) ? Precise( FloatFromBits( XBits ), Which ) : static_cast<float>( y );
}

// For |X| >= 2^9, infinities and NaNs: out of the way of the common arguments.
template <uint32_t Which>
TESK_TRIG_NOINLINE float SinOrCosLarger( float X ) noexcept
{
    if ( ( Bits( X ) & 0x7FFFFFFFu ) >= InfinityBits )
    {
        return NotANumber( X );
    }
    return Finish<Which>( Bits( X ), ReduceLarger( X ) );
}

// The slow path gets the argument's bits, not X itself, so that X dies at its conversion to
// double.
template <uint32_t Which>
TESK_TRIG_INLINE float SinOrCos( float X ) noexcept
{
    const uint32_t XBits = Bits( X );
    if ( ( XBits & 0x7FFFFFFFu ) >= SmallLimitBits )
    {
        return SinOrCosLarger<Which>( X );
    }
    return Finish<Which>( XBits, ReduceMedium<2>( X ) );
}

// Either of the pair near a midpoint: one call, so that the common path has no call to make.
TESK_TRIG_COLD void PreciseEither( uint32_t XBits, double ySin, double yCos, float& S, float& C ) noexcept
{
    S = NearMidpoint( ySin ) ? Precise( FloatFromBits( XBits ), 0 ) : static_cast<float>( ySin );
    C = NearMidpoint( yCos ) ? Precise( FloatFromBits( XBits ), 1 ) : static_cast<float>( yCos );
}

TESK_TRIG_INLINE void Both( uint32_t XBits, const CFastReduced& Reduced, float& S, float& C ) noexcept
{
    const CPolynomials P = Polynomials( Reduced.R );
    const double ySin = SinOf( Reduced, P );
    const double yCos = CosOf( Reduced, P );
    if ( NearMidpoint( ySin ) || NearMidpoint( yCos ) )
    {
        PreciseEither( XBits, ySin, yCos, S, C );
        return;
    }
    S = static_cast<float>( ySin );
    C = static_cast<float>( yCos );
}

TESK_TRIG_NOINLINE void SinCosLarger( float X, float& S, float& C ) noexcept
{
    if ( ( Bits( X ) & 0x7FFFFFFFu ) >= InfinityBits )
    {
        S = C = NotANumber( X );
        return;
    }
    Both( Bits( X ), ReduceLarger( X ), S, C );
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
    if ( ( XBits & 0x7FFFFFFFu ) >= SmallLimitBits )
    {
        SinCosLarger( X, S, C );
        return;
    }
    Both( XBits, ReduceMedium<2>( X ), S, C );
}

} // namespace tesk
