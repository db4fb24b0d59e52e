/*
 * Checks CVector3f, CVector4f and their free functions against exact float results, covering
 * rounding order, signed zeros, denormals, infinities and NaN. Layout and noexcept promises are
 * checked at compile time, the arithmetic at run time by Catch2 test cases that share no mutable
 * state and can run in any order. Many cases are tables: a local struct holds inputs, expected
 * values and mostly a label, and one loop checks the rows. Expected floats that must be exact to
 * the last bit are written as bit patterns through FromBits. The later tests compare with
 * SameBits, because == cannot tell -0 from +0 and rejects NaN, and they print values with Show.
 */
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Random.h>
#include <tesk_core/Vector.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

// Copying these vectors as raw bytes is valid only while they stay trivially copyable; a
// user-written copy constructor or destructor would stop the build here.
static_assert( std::is_trivially_copyable<CVector3f>::value, "" );
static_assert( std::is_trivially_copyable<CVector4f>::value, "" );
static_assert( std::is_standard_layout<CVector4f>::value, "" );
static_assert( sizeof( CVector3f ) == 3 * sizeof( float ), "an array of CVector3f has a stride of three floats" );
static_assert( sizeof( CVector4f ) == 4 * sizeof( float ), "" );
// Three floats precede w with no padding, so a CVector4f can be read as four consecutive floats.
static_assert( offsetof( CVector4f, w ) == 3 * sizeof( float ), "" );
// noexcept does not evaluate its operand, but it covers the whole expression: the default
// constructors must be non-throwing as well as the function.
static_assert( noexcept( AlmostEqual( CVector3f(), CVector3f() ) ), "" );
static_assert( noexcept( Cross( CVector3f(), CVector3f() ) ), "" );

namespace
{
const float Nan = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Lets the loops reach a component by number: 0 to 3 for x, y, z, w. Index is not checked, and any
// other value reads outside the array.
float Component( const CVector4f& V, int Index )
{
    const float Values[4] = { V.x, V.y, V.z, V.w };
    return Values[Index];
}

// Writes through the named members, never through xyz. The tests that later read xyz therefore
// also depend on both names sharing storage. Index must be 0 to 3, as in Component.
void SetComponent( CVector4f& V, int Index, float Value )
{
    float* const Targets[4] = { &V.x, &V.y, &V.z, &V.w };
    *Targets[Index] = Value;
}
} // namespace

TEST_CASE( "tesk::AlmostEqualTolerance is the float nearest 1e-5", "[vector]" )
{
    // Comparing the bits leaves no room for a neighbouring float, which matters because the tables
    // below test differences exactly at the tolerance and one float past it.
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
    // The rows fit |A - B| <= Tolerance. Equal infinities fail because Inf - Inf is NaN, and an
    // ordered comparison with NaN is false. The row at 1000000 uses adjacent floats, 0.0625 apart:
    // tiny relative to the values, yet far over 1e-5, so a relative test would wrongly pass it.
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
        // The message is tied to this scope and names the row when a check fails. CHECK, unlike
        // REQUIRE, carries on after a failure, so the remaining rows still run.
        INFO( c.Label );
        CHECK( AlmostEqual( c.A, c.B, c.Tolerance ) == c.Expected );
    }
}

TEST_CASE( "Vector AlmostEqual looks at every component", "[vector]" )
{
    // The components are small enough for the changes below to survive rounding. Near 7.5 floats
    // are about 4.8e-7 apart, so adding 2e-5 or 5e-6 lands clearly on its own side of the 1e-5
    // tolerance.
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
        // One component moves at a time, so an implementation that skipped it would report true
        // for the 2e-5 changes. Both signs are tried, since a comparison without the absolute
        // value would accept one of them.
        for ( const Change& Changed : { Change{ 2e-5f, false }, Change{ -2e-5f, false }, Change{ 5e-6f, true } } )
        {
            CVector4f Other = Base;
            SetComponent( Other, i, Component( Base, i ) + Changed.Delta );
            CHECK( AlmostEqual( Base, Other ) == Changed.Expected );
            CHECK( AlmostEqual( Other, Base ) == Changed.Expected );
            // xyz does not contain w. For i == 3 the two xyz parts are identical and would compare
            // equal even where Expected is false.
            if ( i < 3 )
            {
                CHECK( AlmostEqual( Base.xyz, Other.xyz ) == Changed.Expected );
            }
        }
        CVector4f WithNan = Base;
        SetComponent( WithNan, i, Nan );
        // Comparing an object with itself rules out a shortcut on equal addresses or equal bytes:
        // the NaN component still has to make the result false.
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
    const CVector3f Negated = -Zero;
    // 0x80000000 is -0. Computing 0 - x instead would give +0 here, and == would not notice, so
    // the bits are compared.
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
    // The extra parentheses hand Catch2 a single bool, because its expression splitting does not
    // support && inside an assertion. Exact == is fine here: small whole numbers add and multiply
    // without rounding.
    REQUIRE( ( Sum.x == 5.0f && Sum.y == 7.0f && Sum.z == 9.0f ) );

    const CVector3f Scaled = A * -2.0f;
    REQUIRE( ( Scaled.x == -2.0f && Scaled.y == -4.0f && Scaled.z == -6.0f ) );

    // 1*4 + 2*5 + 3*6 = 4 + 10 + 18 = 32; for B with itself, 16 + 25 + 36 = 77.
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
    // The first three rows fix the handedness: x cross y is z, and so on around the cycle. Swapped
    // operands flip the sign. For A and B the result is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3,
    // 6, -3).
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
        // With == a zero of either sign matches, so these rows say nothing about the sign of a
        // zero component.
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
    P.xyz = CVector3f( 4.0f, 5.0f, 6.0f );
    // Assigning xyz replaces three floats only; w keeps the 1 given at construction.
    REQUIRE( ( P.x == 4.0f && P.y == 5.0f && P.z == 6.0f && P.w == 1.0f ) );
}

namespace
{
// The same bits in every component; any two NaNs count as the same.
bool SameBits( float A, float B )
{
    // Bits alone would be too strict for NaN: IEEE arithmetic leaves the sign and payload of a
    // produced NaN open, so they can differ between platforms. Zeros of opposite sign count as
    // different.
    return Bits( A ) == Bits( B ) || ( std::isnan( A ) && std::isnan( B ) );
}

bool SameBits( const CVector3f& A, const CVector3f& B )
{
    return SameBits( A.x, B.x ) && SameBits( A.y, B.y ) && SameBits( A.z, B.z );
}

bool SameBits( const CVector4f& A, const CVector4f& B )
{
    return SameBits( A.xyz, B.xyz ) && SameBits( A.w, B.w );
}

std::string Show( const CVector3f& V )
{
    std::ostringstream Text;
    // Hexfloat prints the exact value, so two floats one step apart give different text, where the
    // default six digits could look the same.
    Text << std::hexfloat << V.x << ", " << V.y << ", " << V.z;
    return Text.str();
}

std::string Show( const CVector4f& V )
{
    std::ostringstream Text;
    // The nested Show formats xyz in a stream of its own, so hexfloat has to be set again here
    // before w is written.
    Text << Show( V.xyz ) << ", " << std::hexfloat << V.w;
    return Text.str();
}
} // namespace

static_assert( noexcept( CVector3f() - CVector3f() ), "" );
static_assert( noexcept( CVector3f() / 1.0f ), "" );
static_assert( noexcept( CVector3f().CalcNormalized() ), "" );
static_assert( noexcept( Lerp( CVector3f(), CVector3f(), 0.0f ) ), "" );
static_assert( noexcept( CVector4f() == CVector4f() ), "" );
static_assert( noexcept( Dot( CVector4f(), CVector4f() ) ), "" );

TEST_CASE( "CVector3f subtraction, scaling and division", "[vector]" )
{
    // 3 / 7 and 3 * ( 1 / 7 ) are different floats: division is the IEEE quotient.
    const float ThreeSevenths = FromBits( 0x3EDB6DB7u );
    // Guards the quotient row below, which could not tell the two methods apart if they agreed.
    // 1/7 rounds up, and three times that rounds to 0x3EDB6DB8, one float above the true quotient.
    REQUIRE( ThreeSevenths != 3.0f * ( 1.0f / 7.0f ) );
    struct Case
    {
        const char* Label;
        CVector3f Got;
        CVector3f Expected;
    };
    const CVector3f A( 1.5f, -2.0f, 8.0f );
    const CVector3f B( 0.5f, 3.0f, 8.0f );
    // The operators run while this table is built; the loop only compares. The zero rows follow
    // IEEE rules: equal values subtract to +0, -0 - +0 stays -0, and -0 - -0 is +0. A zero divided
    // by a zero of either sign is NaN, as is Inf / Inf.
    const Case Cases[] = {
        { "A - B", A - B, CVector3f( 1.0f, -5.0f, 0.0f ) },
        { "B - A: the equal z gives +0", B - A, CVector3f( -1.0f, 5.0f, 0.0f ) },
        { "-0 - +0", CVector3f( -0.0f, 0.0f, -0.0f ) - CVector3f( 0.0f, -0.0f, -0.0f ),
          CVector3f( -0.0f, 0.0f, 0.0f ) },
        { "S * V", -2.0f * A, CVector3f( -3.0f, 4.0f, -16.0f ) },
        { "V / S", A / 2.0f, CVector3f( 0.75f, -1.0f, 4.0f ) },
        { "a quotient, not a product with the reciprocal", CVector3f( 3.0f, -3.0f, 0.0f ) / 7.0f,
          CVector3f( ThreeSevenths, -ThreeSevenths, 0.0f ) },
        { "V / +0", CVector3f( 1.0f, -1.0f, 0.0f ) / 0.0f, CVector3f( Inf, -Inf, Nan ) },
        { "V / -0", CVector3f( 1.0f, -1.0f, 0.0f ) / -0.0f, CVector3f( -Inf, Inf, Nan ) },
        { "V / infinity", CVector3f( 1.0f, -1.0f, Inf ) / Inf, CVector3f( 0.0f, -0.0f, Nan ) },
        { "inf - inf", CVector3f( Inf, Inf, 0.0f ) - CVector3f( Inf, -Inf, Nan ), CVector3f( Nan, Inf, Nan ) },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label << ": got " << Show( c.Got ) << ", expected " << Show( c.Expected ) );
        CHECK( SameBits( c.Got, c.Expected ) );
    }
}

TEST_CASE( "Compound assignments give the bits of the operators", "[vector]" )
{
    // Chosen to reach the edges of the range: 1e-38 is already denormal, 3e38 + 3e38 overflows to
    // infinity, and Inf, NaN and -0 mix with ordinary numbers.
    const float Values[] = { 1.5f, -3.0f, 1e-38f, 3e38f, 7.0f, -0.0f, Inf, Nan };
    CRandom Random( 7u, 0u );
    for ( int i = 0; i < 2000; ++i )
    {
        // For a NextFloat between 0 and 1 the product is at most 7.99 and truncates to an index
        // from 0 to 7. A factor of 8 would step past the array if exactly 1 were drawn. Changing
        // the length of Values means changing this factor.
        const auto Pick = [&] { return Values[static_cast<int>( Random.NextFloat() * 7.99f )]; };
        // Five separate statements keep the draws in a fixed order; calls placed in one argument
        // list could be evaluated in any order.
        const float x = Pick();
        const float y = Pick();
        const float z = Pick();
        const float w = Pick();
        const float s = Pick();
        const CVector3f A( x, y, z );
        const CVector3f B( w, s, x );
        const CVector4f P( x, y, z, w );
        const CVector4f Q( s, x, w, y );
        INFO( Show( P ) << " and " << Show( Q ) << ", scalar " << s );
        CVector3f V = A;
        CHECK( SameBits( V += B, A + B ) );
        // V was changed by the check before, so it is set back to A each time; otherwise the next
        // operator would start from the wrong value.
        V = A;
        CHECK( SameBits( V -= B, A - B ) );
        V = A;
        CHECK( SameBits( V *= s, A * s ) );
        V = A;
        CHECK( SameBits( V /= s, A / s ) );
        CHECK( SameBits( s * A, A * s ) );

        CVector4f U = P;
        CHECK( SameBits( U += Q, P + Q ) );
        U = P;
        CHECK( SameBits( U -= Q, P - Q ) );
        U = P;
        CHECK( SameBits( U *= s, P * s ) );
        U = P;
        CHECK( SameBits( U /= s, P / s ) );
        CHECK( SameBits( s * P, P * s ) );
    }
    // The assignments return the object itself, and a vector may be its own operand.
    CVector3f V( 1.0f, 2.0f, 3.0f );
    // SameV is another name for V, so += reads its operand from the object it is writing.
    const CVector3f& SameV = V;
    ( V += SameV ) *= 2.0f;
    // (1, 2, 3) doubles to (2, 4, 6), then *= 2 gives (4, 8, 12). Had += returned a copy, the
    // scaling would be lost and V would still hold (2, 4, 6).
    CHECK( SameBits( V, CVector3f( 4.0f, 8.0f, 12.0f ) ) );
    CVector4f U( 1.0f, 2.0f, 3.0f, 4.0f );
    const CVector4f& SameU = U;
    ( U -= SameU ) /= -1.0f;
    // U - U is +0 and dividing by -1 turns it into -0. The sign is the only trace of the division,
    // and SameBits sees it.
    CHECK( SameBits( U, CVector4f( -0.0f, -0.0f, -0.0f, -0.0f ) ) );
    // Through xyz, a CVector4f's w is untouched.
    U = CVector4f( 1.0f, 2.0f, 3.0f, 4.0f );
    U.xyz += CVector3f( 1.0f, 1.0f, 1.0f );
    CHECK( SameBits( U, CVector4f( 2.0f, 3.0f, 4.0f, 4.0f ) ) );
}

TEST_CASE( "CVector4f arithmetic", "[vector]" )
{
    const CVector4f A( 1.0f, -2.0f, 0.5f, 4.0f );
    const CVector4f B( 3.0f, 2.0f, -0.5f, -8.0f );
    struct Case
    {
        const char* Label;
        CVector4f Got;
        CVector4f Expected;
    };
    // Zeros are compared by sign too: -2 + 2 must be +0, while negating a zero vector must give -0
    // in all four components.
    const Case Cases[] = {
        { "A + B", A + B, CVector4f( 4.0f, 0.0f, 0.0f, -4.0f ) },
        { "A - B", A - B, CVector4f( -2.0f, -4.0f, 1.0f, 12.0f ) },
        { "-A", -A, CVector4f( -1.0f, 2.0f, -0.5f, -4.0f ) },
        { "-0", -CVector4f( 0.0f, 0.0f, 0.0f, 0.0f ), CVector4f( -0.0f, -0.0f, -0.0f, -0.0f ) },
        { "V * S", A * 3.0f, CVector4f( 3.0f, -6.0f, 1.5f, 12.0f ) },
        { "S * V", 3.0f * A, CVector4f( 3.0f, -6.0f, 1.5f, 12.0f ) },
        { "V / S", A / 4.0f, CVector4f( 0.25f, -0.5f, 0.125f, 1.0f ) },
        { "w divided too", CVector4f( 0.0f, 0.0f, 0.0f, 3.0f ) / 7.0f,
          CVector4f( 0.0f, 0.0f, 0.0f, FromBits( 0x3EDB6DB7u ) ) },
        { "V / 0", A / 0.0f, CVector4f( Inf, -Inf, Inf, Inf ) },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label << ": got " << Show( c.Got ) << ", expected " << Show( c.Expected ) );
        CHECK( SameBits( c.Got, c.Expected ) );
    }

    struct DotCase
    {
        const char* Label;
        CVector4f A;
        CVector4f B;
        float Expected;
    };
    const CVector4f Ones( 1.0f, 1.0f, 1.0f, 1.0f );
    // The first row's products are 3, -4, -0.25 and -32, which sum to -33.25 without rounding. In
    // the second row only w has a nonzero product, so leaving it out would give 0 instead of 6.
    const DotCase Dots[] = {
        { "products summed", A, B, 3.0f - 4.0f - 0.25f - 32.0f },
        { "w counts", CVector4f( 0.0f, 0.0f, 0.0f, 2.0f ), CVector4f( 5.0f, 5.0f, 5.0f, 3.0f ), 6.0f },
        // ((x + y) + z) + w: pairs or right to left would give 0 here.
        { "left to right", CVector4f( 1e8f, 1.0f, -1e8f, 1.0f ), Ones, 1.0f },
        { "zero vectors", CVector4f( 0.0f, 0.0f, 0.0f, 0.0f ), CVector4f( 0.0f, 0.0f, 0.0f, 0.0f ), 0.0f },
        { "a NaN", CVector4f( 0.0f, 0.0f, 0.0f, Nan ), Ones, Nan },
    };
    for ( const DotCase& c : Dots )
    {
        INFO( c.Label );
        CHECK( SameBits( Dot( c.A, c.B ), c.Expected ) );
    }
}

TEST_CASE( "Vector equality is IEEE equality of every component", "[vector]" )
{
    // No component may be zero: the negated row below expects inequality, and -0 == 0 would break
    // it.
    const CVector4f Base( 0.25f, -3.0f, 7.5f, 1.0f );
    REQUIRE( Base == Base );
    REQUIRE_FALSE( Base != Base );
    REQUIRE( Base.xyz == Base.xyz );
    for ( int i = 0; i < 4; ++i )
    {
        INFO( "component " << i );
        struct Change
        {
            const char* Label;
            float Value;
            bool Equal;
        };
        const float Original = Component( Base, i );
        // One float above is the smallest possible change, so passing it shows that equality uses
        // no tolerance.
        const Change Changes[] = {
            { "one float above", std::nextafter( Original, Inf ), false },
            { "negated", -Original, false },
            { "NaN", Nan, false },
            { "infinity", Inf, false },
        };
        for ( const Change& c : Changes )
        {
            INFO( c.Label );
            CVector4f Other = Base;
            SetComponent( Other, i, c.Value );
            CHECK( ( Base == Other ) == c.Equal );
            CHECK( ( Other == Base ) == c.Equal );
            // Tested on its own because != must be the exact opposite of ==, also when a NaN makes
            // == false.
            CHECK( ( Base != Other ) == !c.Equal );
            if ( i < 3 )
            {
                CHECK( ( Base.xyz == Other.xyz ) == c.Equal );
                CHECK( ( Base.xyz != Other.xyz ) == !c.Equal );
            }
        }
        // A NaN is unequal to itself, whatever its bits.
        CVector4f WithNan = Base;
        // A quiet NaN with its sign bit and an extra payload bit set. Both operands have identical
        // bytes, so a bytewise comparison would wrongly call them equal.
        SetComponent( WithNan, i, FromBits( 0xFFC00001u ) );
        CHECK_FALSE( WithNan == WithNan );
        CHECK( WithNan != WithNan );
        if ( i < 3 )
        {
            CHECK_FALSE( WithNan.xyz == WithNan.xyz );
        }
        // -0 equals +0, and an infinity equals itself.
        CVector4f Zero = Base;
        SetComponent( Zero, i, 0.0f );
        CVector4f NegativeZero = Base;
        SetComponent( NegativeZero, i, -0.0f );
        CHECK( Zero == NegativeZero );
        // Needs no i < 3 guard: when w is the component changed, both xyz parts still equal that
        // of Base.
        CHECK( Zero.xyz == NegativeZero.xyz );
        CVector4f Infinite = Base;
        SetComponent( Infinite, i, -Inf );
        // Differs from AlmostEqual, which rejects equal infinities because it has to subtract
        // them.
        CHECK( Infinite == Infinite );
    }
    // The smallest denormals are not zero.
    CHECK( CVector3f( FromBits( 1u ), 0.0f, 0.0f ) != CVector3f( 0.0f, 0.0f, 0.0f ) );
    CHECK( CVector3f( FromBits( 0x80000001u ), 0.0f, 0.0f ) != CVector3f( -0.0f, 0.0f, 0.0f ) );
}

TEST_CASE( "CVector3f length and normalization", "[vector]" )
{
    // Finite itself, but its square, 1e40, is beyond the largest float, about 3.4e38.
    const float Huge = 1e20f;
    struct Case
    {
        const char* Label;
        CVector3f V;
        float LengthSquared;
        float Length;
        CVector3f Normalized;
    };
    // Length zero must be a separate case: 0 / 0 would give NaN where +0 is expected, even for -0
    // input. NaN must not fall into that case, since it has to spread to all components. Overflow
    // gives 1e20 / Inf = 0, while an infinite component gives Inf / Inf = NaN. In the denormal row
    // 1e-20 is divided by a slightly short length, giving 0x3F800016, about 1.0000026.
    const Case Cases[] = {
        { "3-4-0", CVector3f( 3.0f, 4.0f, 0.0f ), 25.0f, 5.0f, CVector3f( 0.6f, 0.8f, 0.0f ) },
        { "one axis, negative", CVector3f( 0.0f, 0.0f, -2.0f ), 4.0f, 2.0f, CVector3f( 0.0f, 0.0f, -1.0f ) },
        // sqrt(2) correctly rounded; each component the quotient 1 / sqrt(2).
        { "the diagonal", CVector3f( 1.0f, 1.0f, 0.0f ), 2.0f, FromBits( 0x3FB504F3u ),
          CVector3f( FromBits( 0x3F3504F3u ), FromBits( 0x3F3504F3u ), 0.0f ) },
        // z / L and z * ( 1 / L ) differ here: the components are quotients.
        { "quotients", CVector3f( 1.0f, 0.0f, 6.0f ), 37.0f, FromBits( 0x40C2A5FEu ),
          CVector3f( FromBits( 0x3E285835u ), 0.0f, FromBits( 0x3F7C844Fu ) ) },
        { "zero: zeros, no NaN", CVector3f( 0.0f, 0.0f, 0.0f ), 0.0f, 0.0f, CVector3f( 0.0f, 0.0f, 0.0f ) },
        { "-0: +0 zeros", CVector3f( -0.0f, -0.0f, -0.0f ), 0.0f, 0.0f, CVector3f( 0.0f, 0.0f, 0.0f ) },
        { "squares below the denormals count as zero", CVector3f( 1e-30f, -1e-30f, 0.0f ), 0.0f, 0.0f,
          CVector3f( 0.0f, 0.0f, 0.0f ) },
        // A denormal square has few digits: the result is not quite of unit length.
        { "a denormal square", CVector3f( 0.0f, 1e-20f, 0.0f ), FromBits( 0x000116C2u ), FromBits( 0x1E3CE4E7u ),
          CVector3f( 0.0f, FromBits( 0x3F800016u ), 0.0f ) },
        { "NaN propagates", CVector3f( Nan, 1.0f, 0.0f ), Nan, Nan, CVector3f( Nan, Nan, Nan ) },
        { "infinity", CVector3f( 0.0f, -Inf, 0.0f ), Inf, Inf, CVector3f( 0.0f, Nan, 0.0f ) },
        { "the squares overflow", CVector3f( Huge, 0.0f, 0.0f ), Inf, Inf, CVector3f( 0.0f, 0.0f, 0.0f ) },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label << ": " << Show( c.V ) );
        const CVector3f Before = c.V;
        CHECK( SameBits( c.V.CalcLengthSquared(), c.LengthSquared ) );
        // Ties the squared length to Dot bit for bit, so a change to the summing order in one has
        // to be made in the other.
        CHECK( SameBits( c.V.CalcLengthSquared(), Dot( c.V, c.V ) ) );
        CHECK( SameBits( c.V.CalcLength(), c.Length ) );
        const CVector3f Normalized = c.V.CalcNormalized();
        INFO( "normalized " << Show( Normalized ) );
        CHECK( SameBits( Normalized, c.Normalized ) );
        // CalcNormalized returns a new vector; the source keeps its bits, which SameBits can
        // confirm even for the NaN row.
        CHECK( SameBits( c.V, Before ) );
    }
}

TEST_CASE( "CalcDistance and Lerp", "[vector]" )
{
    struct DistanceCase
    {
        const char* Label;
        CVector3f A;
        CVector3f B;
        float Expected;
    };
    // At 1e8 adjacent floats are 8 apart, so the two x values are neighbours and their difference
    // is exact. Their squares, near 1e16, are spaced about 1e9 apart, far too coarse to hold the
    // 64 that is needed.
    const DistanceCase Distances[] = {
        { "3-4-5", CVector3f( 1.0f, 2.0f, 3.0f ), CVector3f( 4.0f, 6.0f, 3.0f ), 5.0f },
        { "the same point", CVector3f( 7.0f, -1.0f, 2.0f ), CVector3f( 7.0f, -1.0f, 2.0f ), 0.0f },
        // The difference first: expanding |A|^2 - 2 A.B + |B|^2 loses everything here.
        { "far from the origin", CVector3f( 1e8f, 0.0f, 0.0f ), CVector3f( 1.00000008e8f, 0.0f, 0.0f ), 8.0f },
        { "an infinity", CVector3f( Inf, 0.0f, 0.0f ), CVector3f( 0.0f, 0.0f, 0.0f ), Inf },
    };
    for ( const DistanceCase& c : Distances )
    {
        INFO( c.Label );
        CHECK( SameBits( CalcDistance( c.A, c.B ), c.Expected ) );
        // Swapping the points only flips the signs of the differences, which squaring removes, so
        // the result must match to the bit.
        CHECK( SameBits( CalcDistance( c.B, c.A ), c.Expected ) );
    }

    struct LerpCase
    {
        const char* Label;
        CVector3f A;
        CVector3f B;
        float T;
        CVector3f Expected;
    };
    const CVector3f A( 1.0f, -2.0f, 10.0f );
    const CVector3f B( 3.0f, 2.0f, 10.0f );
    // T is not clamped: at 2 the x is 1 + 2*2 = 5, and at -1 it is 1 - 2 = -1. T = 0 has no
    // shortcut either: with an infinite B.x the term Inf * 0 is NaN, so the result is not A. A NaN
    // T reaches z as well, although B - A is 0 there, because 0 * NaN is NaN.
    const LerpCase Lerps[] = {
        { "T = 0 gives A", A, B, 0.0f, A },
        { "T = 1 gives B where B - A is exact", A, B, 1.0f, B },
        { "T = 0.5", A, B, 0.5f, CVector3f( 2.0f, 0.0f, 10.0f ) },
        { "T = 2 extrapolates", A, B, 2.0f, CVector3f( 5.0f, 6.0f, 10.0f ) },
        { "T = -1", A, B, -1.0f, CVector3f( -1.0f, -6.0f, 10.0f ) },
        // A + ( B - A ) T: 1 - 1e8 rounds to -1e8, and 1e8 + -1e8 is 0. A ( 1 - T ) + B T
        // would give B.
        { "T = 1 in the order A + ( B - A ) T", CVector3f( 1e8f, 0.0f, 0.0f ), CVector3f( 1.0f, 0.0f, 0.0f ), 1.0f,
          CVector3f( 0.0f, 0.0f, 0.0f ) },
        { "T = 0 with an infinite B", A, CVector3f( Inf, 0.0f, 0.0f ), 0.0f, CVector3f( Nan, -2.0f, 10.0f ) },
        { "a NaN T", A, B, Nan, CVector3f( Nan, Nan, Nan ) },
        { "zero vectors", CVector3f( 0.0f, 0.0f, 0.0f ), CVector3f( 0.0f, 0.0f, 0.0f ), 0.5f,
          CVector3f( 0.0f, 0.0f, 0.0f ) },
    };
    for ( const LerpCase& c : Lerps )
    {
        const CVector3f Got = Lerp( c.A, c.B, c.T );
        INFO( c.Label << ": got " << Show( Got ) );
        CHECK( SameBits( Got, c.Expected ) );
    }
}
