/*
 * Checks the layout of CVector3f and CVector4f at compile time, then their comparisons and
 * arithmetic at run time through Catch2 test cases. Tables of inputs and expected results drive
 * the scalar comparison and the cross product, while the vector comparison changes one component
 * at a time through the two index helpers. Where a sign of zero or an exact constant matters, the
 * bit pattern is compared, because == treats -0 and +0 as equal. The test cases share only
 * constants, so they can run in any order.
 */
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Vector.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

static_assert( std::is_trivially_copyable<CVector3f>::value, "" );
static_assert( std::is_trivially_copyable<CVector4f>::value, "" );
// Standard layout is what makes offsetof on CVector4f well defined in the assertion on w.
static_assert( std::is_standard_layout<CVector4f>::value, "" );
static_assert( sizeof( CVector3f ) == 3 * sizeof( float ), "an array of CVector3f has a stride of three floats" );
static_assert( sizeof( CVector4f ) == 4 * sizeof( float ), "" );
static_assert( offsetof( CVector4f, w ) == 3 * sizeof( float ), "" );
// The operand of noexcept is not evaluated; the result also covers the constructors of the two
// temporaries, so a throwing constructor would fail this too.
static_assert( noexcept( AlmostEqual( CVector3f(), CVector3f() ) ), "" );
static_assert( noexcept( Cross( CVector3f(), CVector3f() ) ), "" );

namespace
{
const float Nan = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Index must be 0 to 3, for x, y, z and w; there is no range check. The values are copied, so
// writing goes through SetComponent.
float Component( const CVector4f& V, int Index )
{
    const float Values[4] = { V.x, V.y, V.z, V.w };
    return Values[Index];
}

void SetComponent( CVector4f& V, int Index, float Value )
{
    // The pointers refer to the caller's vector, so the store through the chosen one changes V
    // itself. The same 0 to 3 range applies.
    float* const Targets[4] = { &V.x, &V.y, &V.z, &V.w };
    *Targets[Index] = Value;
}
} // namespace

TEST_CASE( "tesk::AlmostEqualTolerance is the float nearest 1e-5", "[vector]" )
{
    REQUIRE( Bits( tesk::AlmostEqualTolerance ) == 0x3727C5ACu );
}

TEST_CASE( "Scalar AlmostEqual", "[vector]" )
{
    const float Tol = tesk::AlmostEqualTolerance;
    struct Case
    {
        const char* Label;
        float A;
        float B;
        float Tolerance;
        bool Expected;
    };
    // Several rows follow from IEEE arithmetic: Inf - Inf is NaN, and a comparison with NaN is
    // false, so equal infinities do not pass. In the row on absolute tolerance, 0.0625 is the
    // spacing of floats near 1000000, so even neighbouring values there differ by far more than
    // 1e-5.
    const Case Cases[] = {
        { "within", 1.0f, 1.000005f, Tol, true },
        { "beyond", 1.0f, 1.00002f, Tol, false },
        { "difference exactly the tolerance", 0.0f, Tol, Tol, true },
        { "the same, other order", Tol, 0.0f, Tol, true },
        { "one float past the tolerance", 0.0f, std::nextafter( Tol, 1.0f ), Tol, false },
        { "equal at zero tolerance", 1.0f, 1.0f, 0.0f, true },
        { "adjacent at zero tolerance", 1.0f, std::nextafter( 1.0f, 2.0f ), 0.0f, false },
        { "absolute, not relative", 1000000.0f, 1000000.0625f, Tol, false },
        { "-0 and +0", -0.0f, 0.0f, Tol, true },
        { "NaN and NaN", Nan, Nan, Tol, false },
        { "NaN and a number", Nan, 0.0f, Tol, false },
        { "a number and NaN", 0.0f, Nan, Tol, false },
        { "equal infinities", Inf, Inf, Tol, false },
        { "equal negative infinities", -Inf, -Inf, Tol, false },
        { "infinity against the largest float", Inf, std::numeric_limits<float>::max(), Tol, false },
        { "NaN tolerance", 1.0f, 1.0f, Nan, false },
        { "infinite tolerance", -1e30f, 1e30f, Inf, true },
        // A negative tolerance passes nothing; -0 passes exact equality only.
        { "negative tolerance, equal values", 1.0f, 1.0f, -Tol, false },
        { "negative tolerance as large as the difference", 0.0f, Tol, -Tol, false },
        { "-0 tolerance, equal values", 1.0f, 1.0f, -0.0f, true },
        { "-0 tolerance, -0 and +0", -0.0f, 0.0f, -0.0f, true },
        { "-0 tolerance, adjacent values", 1.0f, std::nextafter( 1.0f, 2.0f ), -0.0f, false },
        { "negative infinite tolerance", 1.0f, 1.0f, -Inf, false },
        { "negative NaN tolerance", 1.0f, 1.0f, FromBits( 0xFFC00000u ), false },
    };
    for ( const Case& c : Cases )
    {
        // The label is attached to a failure within this iteration only, and CHECK carries on
        // after one, so a single run reports each wrong row.
        INFO( c.Label );
        CHECK( AlmostEqual( c.A, c.B, c.Tolerance ) == c.Expected );
    }
}

TEST_CASE( "Vector AlmostEqual looks at every component", "[vector]" )
{
    const CVector4f Base( 0.25f, -3.0f, 7.5f, 1.0f );
    REQUIRE( AlmostEqual( Base, Base ) );
    REQUIRE( AlmostEqual( Base.xyz, Base.xyz ) );
    for ( int i = 0; i < 4; ++i )
    {
        INFO( "component " << i );
        struct Change
        {
            float Delta;
            bool Expected;
        };
        // The deltas sit well clear of 1e-5 on both sides, so rounding cannot change the outcome:
        // at 7.5 floats are about 4.8e-7 apart, and 7.5 + 5e-6 still differs from 7.5 by roughly
        // 5e-6.
        for ( const Change& Changed : { Change{ 2e-5f, false }, Change{ -2e-5f, false }, Change{ 5e-6f, true } } )
        {
            CVector4f Other = Base;
            SetComponent( Other, i, Component( Base, i ) + Changed.Delta );
            CHECK( AlmostEqual( Base, Other ) == Changed.Expected );
            CHECK( AlmostEqual( Other, Base ) == Changed.Expected );
            // With i == 3 only w differs and both xyz parts stay equal, so the expected result of
            // the four-component form would not apply to them.
            if ( i < 3 )
            {
                CHECK( AlmostEqual( Base.xyz, Other.xyz ) == Changed.Expected );
            }
        }
        CVector4f WithNan = Base;
        SetComponent( WithNan, i, Nan );
        // Comparing a vector with itself must still fail here, which rules out a shortcut through
        // identity or equal bits.
        CHECK_FALSE( AlmostEqual( WithNan, WithNan ) );
        CHECK_FALSE( AlmostEqual( Base, WithNan ) );
        CVector4f WithInf = Base;
        SetComponent( WithInf, i, Inf );
        CHECK_FALSE( AlmostEqual( WithInf, WithInf ) );
        if ( i < 3 )
        {
            CHECK_FALSE( AlmostEqual( WithNan.xyz, WithNan.xyz ) );
            CHECK_FALSE( AlmostEqual( WithInf.xyz, WithInf.xyz ) );
        }
    }
    // A difference of exactly the tolerance passes in the vector forms too.
    REQUIRE( AlmostEqual( CVector3f( 0.0f, tesk::AlmostEqualTolerance, 0.0f ), CVector3f( 0.0f, 0.0f, 0.0f ) ) );
    REQUIRE(
        AlmostEqual( CVector4f( 0.0f, 0.0f, 0.0f, tesk::AlmostEqualTolerance ), CVector4f( 0.0f, 0.0f, 0.0f, 0.0f ) ) );
}

TEST_CASE( "Negation flips signs, zeros included", "[vector]" )
{
    const CVector3f Zero( 0.0f, 0.0f, 0.0f );
    // Computing 0 - x instead of flipping the sign would give +0 here, and the bit checks below
    // would catch it.
    const CVector3f Negated = -Zero;
    REQUIRE( Bits( Negated.x ) == 0x80000000u );
    REQUIRE( Bits( Negated.y ) == 0x80000000u );
    REQUIRE( Bits( Negated.z ) == 0x80000000u );
    REQUIRE( AlmostEqual( Negated, Zero ) );

    const CVector3f V = -CVector3f( 1.5f, -2.0f, Inf );
    REQUIRE( V.x == -1.5f );
    REQUIRE( V.y == 2.0f );
    REQUIRE( V.z == -Inf );
}

TEST_CASE( "Vector arithmetic", "[vector]" )
{
    const CVector3f A( 1.0f, 2.0f, 3.0f );
    const CVector3f B( 4.0f, 5.0f, 6.0f );

    const CVector3f Sum = A + B;
    // The inner parentheses turn the whole condition into one bool, since Catch2 cannot take apart
    // an expression that contains &&.
    REQUIRE( ( Sum.x == 5.0f && Sum.y == 7.0f && Sum.z == 9.0f ) );

    const CVector3f Scaled = A * -2.0f;
    REQUIRE( ( Scaled.x == -2.0f && Scaled.y == -4.0f && Scaled.z == -6.0f ) );

    // 1*4 + 2*5 + 3*6 = 32; such small integers are exact in float, so == is a fair test.
    REQUIRE( Dot( A, B ) == 32.0f );
    REQUIRE( Dot( B, B ) == 77.0f );
    // Left to right: (x + y) + z. Any other grouping loses the 1 to rounding.
    REQUIRE( Dot( CVector3f( 1e8f, -1e8f, 1.0f ), CVector3f( 1.0f, 1.0f, 1.0f ) ) == 1.0f );

    struct CrossCase
    {
        CVector3f A;
        CVector3f B;
        CVector3f Expected;
    };
    // The unit axes fix the handedness, and swapping the operands must flip the sign. For A and B:
    // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    const CrossCase Crosses[] = {
        { CVector3f( 1, 0, 0 ), CVector3f( 0, 1, 0 ), CVector3f( 0, 0, 1 ) },
        { CVector3f( 0, 1, 0 ), CVector3f( 0, 0, 1 ), CVector3f( 1, 0, 0 ) },
        { CVector3f( 0, 0, 1 ), CVector3f( 1, 0, 0 ), CVector3f( 0, 1, 0 ) },
        { CVector3f( 0, 1, 0 ), CVector3f( 1, 0, 0 ), CVector3f( 0, 0, -1 ) },
        { A, B, CVector3f( -3, 6, -3 ) },
        { B, A, CVector3f( 3, -6, 3 ) },
        { A, A, CVector3f( 0, 0, 0 ) },
    };
    for ( const CrossCase& c : Crosses )
    {
        const CVector3f C = Cross( c.A, c.B );
        INFO( C.x << ", " << C.y << ", " << C.z );
        CHECK( ( C.x == c.Expected.x && C.y == c.Expected.y && C.z == c.Expected.z ) );
    }
}

TEST_CASE( "CVector4f and its xyz", "[vector]" )
{
    const CVector3f V( 1.0f, -2.0f, 3.5f );
    CVector4f P( V, 1.0f );
    REQUIRE( ( P.x == 1.0f && P.y == -2.0f && P.z == 3.5f && P.w == 1.0f ) );
    REQUIRE( ( P.xyz.x == V.x && P.xyz.y == V.y && P.xyz.z == V.z ) );

    // One storage: a write through either name shows through the other.
    P.y = 9.0f;
    REQUIRE( P.xyz.y == 9.0f );
    // Assigning xyz replaces three floats only, so w must still be 1 afterwards.
    P.xyz = CVector3f( 4.0f, 5.0f, 6.0f );
    REQUIRE( ( P.x == 4.0f && P.y == 5.0f && P.z == 6.0f && P.w == 1.0f ) );
}
