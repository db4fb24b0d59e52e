// The bit-level comparisons that every AlmostEqual and every branch of the math decides with,
// at the inputs that tell their faults apart: both zeros, denormals, the largest float,
// infinities, NaNs of either sign and the NaN next to infinity, and negative tolerances.
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Vector.h>

#include <cfloat>
#include <cmath>

namespace
{
// FLT_MIN is the smallest positive normal float, not the lowest float; the tables write that one
// as -Max.
const float Max = FLT_MAX;
const float Min = FLT_MIN;
const float Inf = FromBits( 0x7F800000u );
// The bit pattern 1 is the first float above zero. Code that flushes denormals to zero would take
// it for zero, and the rows that use it would fail.
const float Denormal = FromBits( 0x00000001u );
// A quiet NaN with its sign bit clear; NegativeNan differs from it in the sign bit alone. As
// signed integers, one lies above the bits of infinity and the other is negative, so a comparison
// made on integers can be right for one and wrong for the other.
const float Nan = FromBits( 0x7FC00000u );
const float NegativeNan = FromBits( 0xFFC00000u );
// The NaNs nearest the infinities: one bit above them in magnitude.
const float NanNextToInf = FromBits( 0x7F800001u );
// One step past the bits of negative infinity, 0xFF800000. A bit comparison that is off by one at
// infinity lets this value and its positive twin through while it still rejects 0x7FC00000.
const float NegativeNanNextToInf = FromBits( 0xFF800001u );
// Taken from the library, so the rows at the edge of the tolerance move with it.
const float Tol = tesk::AlmostEqualTolerance;
} // namespace

// The expected results follow |D| <= T under the IEEE rules: the sign of D is dropped, the sign of
// T counts. D = -1 with T = 1 passes, D = -1 with T = -1 fails, and a NaN on either side fails.
TEST_CASE( "LessEqualAbs at its edges", "[compare]" )
{
    struct Case
    {
        const char* Label;
        float D;
        float T;
        bool Expected;
    };
    // No magnitude is below zero, so a negative T accepts nothing, but T = -0 is zero and still
    // accepts either zero. The nextafter rows step by a single float: 1.0f is 0x3F800000 and the
    // value tried against it is 0x3F800001.
    const Case Cases[] = {
        { "zero against zero", 0.0f, 0.0f, true },
        { "-0 against +0", -0.0f, 0.0f, true },
        { "+0 against -0", 0.0f, -0.0f, true },
        { "-0 against -0", -0.0f, -0.0f, true },
        { "the smallest denormal against +0", Denormal, 0.0f, false },
        { "the smallest denormal against -0", Denormal, -0.0f, false },
        { "a negative denormal against its magnitude", -Denormal, Denormal, true },
        { "zero against a negative denormal", 0.0f, -Denormal, false },
        { "a denormal against its negation", Denormal, -Denormal, false },
        { "equal", 1.0f, 1.0f, true },
        { "negative D, |D| equal to T", -1.0f, 1.0f, true },
        { "one float above T", std::nextafter( 1.0f, 2.0f ), 1.0f, false },
        { "|D| equal to -T", 1.0f, -1.0f, false },
        { "D equal to a negative T", -1.0f, -1.0f, false },
        { "at the tolerance", Tol, Tol, true },
        { "at the tolerance, negative D", -Tol, Tol, true },
        { "one float past the tolerance", std::nextafter( Tol, 1.0f ), Tol, false },
        { "the tolerance against its negation", Tol, -Tol, false },
        { "the largest float against infinity", Max, Inf, true },
        { "infinity against infinity", Inf, Inf, true },
        { "negative infinity against infinity", -Inf, Inf, true },
        { "infinity against the largest float", Inf, Max, false },
        { "the smallest normal against the smallest denormal", Min, Denormal, false },
        { "NaN against infinity", Nan, Inf, false },
        { "negative NaN against infinity", NegativeNan, Inf, false },
        { "the NaN next to infinity against infinity", NanNextToInf, Inf, false },
        { "the negative NaN next to infinity against infinity", NegativeNanNextToInf, Inf, false },
        { "zero against a NaN tolerance", 0.0f, Nan, false },
        { "zero against a negative NaN tolerance", 0.0f, NegativeNan, false },
        { "zero against the NaN next to infinity", 0.0f, NanNextToInf, false },
        { "zero against negative infinity", 0.0f, -Inf, false },
        { "infinity against negative infinity", Inf, -Inf, false },
    };
    for ( const Case& c : Cases )
    {
        // The values go out as bits because decimal output hides what these rows are about, such
        // as which NaN was passed.
        INFO( c.Label << ": D bits " << std::hex << Bits( c.D ) << ", T bits " << Bits( c.T ) );
        // CHECK goes on after a failure, so one run reports every row that is wrong.
        CHECK( tesk::LessEqualAbs( c.D, c.T ) == c.Expected );
    }
}

// The expected results follow A > B under the IEEE rules: the two zeros are equal, and a NaN on
// either side gives false. False therefore does not mean that A <= B.
TEST_CASE( "Greater at its edges", "[compare]" )
{
    struct Case
    {
        const char* Label;
        float A;
        float B;
        bool Expected;
    };
    // Rows with two negatives matter because their bits order the other way round: -1 is
    // 0xBF800000 and -2 is 0xC0000000, so a plain integer comparison would call -2 the greater.
    // Many pairs also appear swapped, so that a function giving true both ways fails.
    const Case Cases[] = {
        { "one above zero", 1.0f, 0.0f, true },
        { "zero below one", 0.0f, 1.0f, false },
        { "equal", 1.0f, 1.0f, false },
        { "one float apart", std::nextafter( 1.0f, 2.0f ), 1.0f, true },
        { "one float apart, the other way", 1.0f, std::nextafter( 1.0f, 2.0f ), false },
        { "negatives: the smaller magnitude is greater", -1.0f, -2.0f, true },
        { "negatives: the larger magnitude is not", -2.0f, -1.0f, false },
        { "positive against negative", 1.0f, -1.0f, true },
        { "negative against positive", -1.0f, 1.0f, false },
        { "+0 against -0", 0.0f, -0.0f, false },
        { "-0 against +0", -0.0f, 0.0f, false },
        { "a denormal against +0", Denormal, 0.0f, true },
        { "a denormal against -0", Denormal, -0.0f, true },
        { "+0 against a negative denormal", 0.0f, -Denormal, true },
        { "-0 against a negative denormal", -0.0f, -Denormal, true },
        { "a negative denormal against -0", -Denormal, -0.0f, false },
        { "a negative denormal against +0", -Denormal, 0.0f, false },
        { "infinity against the largest float", Inf, Max, true },
        { "the largest float against infinity", Max, Inf, false },
        { "the lowest float against negative infinity", -Max, -Inf, true },
        { "negative infinity against the lowest float", -Inf, -Max, false },
        { "infinity against negative infinity", Inf, -Inf, true },
        { "negative infinity against infinity", -Inf, Inf, false },
        { "infinity against itself", Inf, Inf, false },
        { "NaN against zero", Nan, 0.0f, false },
        { "zero against NaN", 0.0f, Nan, false },
        { "NaN against infinity", Nan, Inf, false },
        { "infinity against NaN", Inf, Nan, false },
        { "NaN against negative infinity", Nan, -Inf, false },
        { "negative infinity against a negative NaN", -Inf, NegativeNan, false },
        { "zero against a negative NaN", 0.0f, NegativeNan, false },
        { "the NaN next to infinity against infinity", NanNextToInf, Inf, false },
        { "negative infinity against the negative NaN next to it", -Inf, NegativeNanNextToInf, false },
        { "NaN against NaN", Nan, Nan, false },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label << ": A bits " << std::hex << Bits( c.A ) << ", B bits " << Bits( c.B ) );
        CHECK( tesk::Greater( c.A, c.B ) == c.Expected );
    }
}

// Only the two zeros count as zero, with no tolerance: the nearest floats on either side of them
// must give false.
TEST_CASE( "IsZero at its edges", "[compare]" )
{
    struct Case
    {
        const char* Label;
        float A;
        bool Expected;
    };
    // The two edges of the denormal range catch a test of only part of the bits. The largest
    // denormal, 0x007FFFFF, has an exponent field of zero, and the smallest normal, 0x00800000,
    // has a mantissa of zero; neither is zero as a whole.
    const Case Cases[] = {
        { "+0", 0.0f, true },
        { "-0", -0.0f, true },
        { "the smallest denormal", Denormal, false },
        { "the smallest negative denormal", -Denormal, false },
        { "the largest denormal", FromBits( 0x007FFFFFu ), false },
        { "the smallest normal (mantissa bits zero)", Min, false },
        { "one", 1.0f, false },
        { "infinity", Inf, false },
        { "negative infinity", -Inf, false },
        { "NaN", Nan, false },
        { "negative NaN", NegativeNan, false },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label << ": bits " << std::hex << Bits( c.A ) );
        CHECK( tesk::IsZero( c.A ) == c.Expected );
    }
}
