/*
 * Checks quaternion construction, normalisation, products, inverses and rotations against
 * hand-worked values and against each other. Where the result is fixed down to the sign of zero,
 * the expected components sit in an SExact and BitsEqual compares bit patterns; where rounding
 * enters, AlmostEqual is used. The sweeps draw unit vectors and angles from generators with fixed
 * seeds and test properties, such as an axis being perpendicular to both inputs, instead of stored
 * results. Components are in the order x, y, z, w throughout, with w the scalar part.
 */
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>

#include <cmath>
#include <limits>
#include <type_traits>

// These fix the layout at four packed floats, with no padding or extra member, and allow copying
// as raw bytes. The operands of noexcept further down are not evaluated, so those two lines test
// the declarations alone.
static_assert( std::is_trivially_copyable<CQuaternion>::value, "" );
static_assert( sizeof( CQuaternion ) == 4 * sizeof( float ), "" );
static_assert( noexcept( CQuaternion::FromTwoVectors( CVector3f(), CVector3f() ) ), "" );
static_assert( noexcept( CQuaternion() * CQuaternion() ), "" );

namespace
{
// A plain aggregate, so that a table row or a call can give the expected components in braces
// without going through a constructor of the type under test.
struct SExact
{
    float x, y, z, w;
};

// Every component, the sign of zero included.
bool BitsEqual( const CQuaternion& Q, const SExact& E )
{
    // Comparing floats with == would accept -0.0f for 0.0f. The bit patterns of the two differ, so
    // a row that expects -0.0f fails on 0.0f.
    return Bits( Q.vec4.x ) == Bits( E.x ) && Bits( Q.vec4.y ) == Bits( E.y ) && Bits( Q.vec4.z ) == Bits( E.z ) &&
           Bits( Q.vec4.w ) == Bits( E.w );
}

// Worked out from the components here, so that the unit-length checks do not lean on the library's
// own normalisation.
float Length( const CQuaternion& Q )
{
    return std::sqrt( Q.vec4.x * Q.vec4.x + Q.vec4.y * Q.vec4.y + Q.vec4.z * Q.vec4.z + Q.vec4.w * Q.vec4.w );
}
} // namespace

// Opposite vectors have a zero cross product, which gives no axis, so the axis has to be picked
// from From alone. For From = (5, 0, 0), |x| = 5 exceeds |z| = 0, so (-y, x, 0) is (-0, 5, 0),
// which normalises to (-0, 1, 0) with w = 0.
TEST_CASE( "FromTwoVectors of opposite directions takes the half-turn branch", "[quaternion]" )
{
    struct Case
    {
        CVector3f From;
        CVector3f To;
        SExact Expected;
    };
    const Case Cases[] = {
        // |x| > |z|: about (-y, x, 0).
        { CVector3f( 1, 0, 0 ), CVector3f( -1, 0, 0 ), { -0.0f, 1.0f, 0.0f, 0.0f } },
        // Otherwise about (0, -z, y).
        { CVector3f( 0, 1, 0 ), CVector3f( 0, -1, 0 ), { 0.0f, -0.0f, 1.0f, 0.0f } },
        { CVector3f( 0, 0, 1 ), CVector3f( 0, 0, -1 ), { 0.0f, -1.0f, 0.0f, 0.0f } },
        // Lengths do not matter, and neither does the exact direction of To in this branch.
        { CVector3f( 5, 0, 0 ), CVector3f( -0.5f, 0, 0 ), { -0.0f, 1.0f, 0.0f, 0.0f } },
        { CVector3f( 1, 0, 0 ), CVector3f( -1, 1e-3f, 0 ), { -0.0f, 1.0f, 0.0f, 0.0f } },
        { CVector3f( 1000, 0, 0 ), CVector3f( -1e-3f, 1e-6f, 0 ), { -0.0f, 1.0f, 0.0f, 0.0f } },
    };
    // The last two rows are 1e-3 radians away from opposite. There 1 + cos is about (1e-3)^2 / 2 =
    // 5e-7, below the relative threshold of 1e-6, so they give the same quaternion as exactly
    // opposite inputs.
    for ( const Case& c : Cases )
    {
        const CQuaternion Q = CQuaternion::FromTwoVectors( c.From, c.To );
        INFO( Q.vec4.x << ", " << Q.vec4.y << ", " << Q.vec4.z << ", " << Q.vec4.w );
        CHECK( BitsEqual( Q, c.Expected ) );
        // From is brought to unit length first, so each row compares vectors of length one,
        // whether From was 1 or 1000 long. A half-turn about a perpendicular axis must send it to
        // its negative.
        const float FromLength = std::sqrt( Dot( c.From, c.From ) );
        CHECK(
            AlmostEqual( Q.CalcRotatedVector( c.From * ( 1.0f / FromLength ) ), -( c.From * ( 1.0f / FromLength ) ) ) );
    }
}

TEST_CASE( "FromTwoVectors just outside the opposite threshold", "[quaternion]" )
{
    // 1 + cos(2e-3) is about 2e-6, above the relative threshold 1e-6: the cross-product branch,
    // which turns about z, not y. Scaling either input keeps the branch.
    for ( float FromScale : { 1.0f, 1000.0f, 1e-3f } )
    {
        const CVector3f From = CVector3f( 1, 0, 0 ) * FromScale;
        const CVector3f To( -1.0f, 2e-3f, 0.0f );
        const CQuaternion Q = CQuaternion::FromTwoVectors( From, To );
        INFO( FromScale << ": " << Q.vec4.x << ", " << Q.vec4.y << ", " << Q.vec4.z << ", " << Q.vec4.w );
        // These two checks tell the branches apart. The cross product of (1, 0, 0) and (-1, 2e-3,
        // 0) is (0, 0, 2e-3), so the axis is z, while the half-turn branch would give y = 1 and z
        // = 0.
        CHECK( std::fabs( Q.vec4.z ) > 0.99f );
        CHECK( Q.vec4.y == 0.0f );
        // w comes from a cancellation here, so the turn is only close to the exact one.
        const CVector3f Turned = Q.CalcRotatedVector( CVector3f( 1, 0, 0 ) );
        // Turned has about unit length and To does not, so dividing by the length of To leaves the
        // cosine of the angle between them. A cosine of 0.9999 allows an error of about 0.014
        // radians.
        CHECK( Dot( Turned, To ) / std::sqrt( Dot( To, To ) ) > 0.9999f );
    }
}

TEST_CASE( "FromTwoVectors of equal and of perpendicular directions", "[quaternion]" )
{
    // Parallel inputs have a zero cross product, which leaves w alone, and normalising makes it 1.
    // With unit axis vectors no rounding enters, so the bits can be compared; the vectors in the
    // loop below have other lengths and get a tolerance.
    REQUIRE( BitsEqual( CQuaternion::FromTwoVectors( CVector3f( 1, 0, 0 ), CVector3f( 1, 0, 0 ) ),
                        { 0.0f, 0.0f, 0.0f, 1.0f } ) );
    for ( const CVector3f& V :
          { CVector3f( 3, -4, 12 ), CVector3f( 1e-3f, 0, 0 ), CVector3f( 0, 0, -250 ), CVector3f( -1, -1, -1 ) } )
    {
        const CQuaternion Q = CQuaternion::FromTwoVectors( V, V );
        CHECK( AlmostEqual( Q.vec4, CQuaternion::Identity().vec4 ) );
    }

    // A quarter-turn about z, whatever the lengths; the result is normalised.
    const float Half = std::sqrt( 0.5f );
    // The scale applies to From alone, so its length runs from 0.002 to 2000 while To stays at 3.
    // A result that depended on the ratio of the lengths would fail here.
    for ( float Scale : { 1.0f, 2.0f, 1e-3f, 1e3f } )
    {
        const CQuaternion Q = CQuaternion::FromTwoVectors( CVector3f( 2, 0, 0 ) * Scale, CVector3f( 0, 3, 0 ) );
        CHECK( AlmostEqual( Q.vec4, CVector4f( 0, 0, Half, Half ) ) );
    }
}

TEST_CASE( "FromTwoVectors with a zero input", "[quaternion]" )
{
    // A zero From has no direction to build an axis from, and the result is the zero quaternion,
    // not the identity. A caller that may pass a zero From cannot count on a unit result.
    REQUIRE( BitsEqual( CQuaternion::FromTwoVectors( CVector3f( 0, 0, 0 ), CVector3f( 0, 2, 0 ) ), { 0, 0, 0, 0 } ) );
    REQUIRE( BitsEqual( CQuaternion::FromTwoVectors( CVector3f( 0, 0, 0 ), CVector3f( 0, 0, 0 ) ), { 0, 0, 0, 0 } ) );

    // A zero To: a unit half-turn about an axis perpendicular to From.
    for ( const CVector3f& From : { CVector3f( 1, 2, 3 ), CVector3f( 3, 2, 1 ), CVector3f( 0, -5, 0 ) } )
    {
        const CQuaternion Q = CQuaternion::FromTwoVectors( From, CVector3f( 0, 0, 0 ) );
        CHECK( Q.vec4.w == 0.0f );
        // The dot product is expected to be exactly zero. With the axis choice of the half-turn
        // branch, (1, 2, 3) gives an axis along (0, -3, 2) and the terms -6 + 6 cancel; (3, 2, 1)
        // takes the other choice, (-2, 3, 0), and they cancel again.
        CHECK( Dot( Q.vec4.xyz, From ) == 0.0f );
        CHECK( AlmostEqual( Length( Q ), 1.0f, tesk::AlmostEqualTolerance ) );
    }
}

TEST_CASE( "FromTwoVectors turns one direction onto the other", "[quaternion]" )
{
    // The fixed seed makes each run test the same 2000 pairs.
    CRandom Random( 12345u, 7u );
    for ( int i = 0; i < 2000; ++i )
    {
        const CVector3f A = Random.NextHemisphereVector();
        // Negating puts B in the lower half-space while A is in the upper one, so the sweep
        // includes pairs that are more than 90 degrees apart.
        const CVector3f B = -Random.NextHemisphereVector();
        // The factors 3 and 0.5 must have no effect: the checks below use the unit vectors A and
        // B.
        const CQuaternion Q = CQuaternion::FromTwoVectors( A * 3.0f, B * 0.5f );
        REQUIRE( AlmostEqual( Length( Q ), 1.0f, tesk::AlmostEqualTolerance ) );
        REQUIRE( AlmostEqual( Q.CalcRotatedVector( A ), B ) );
        // Shortest rotation: the axis is perpendicular to both.
        REQUIRE( AlmostEqual( Dot( Q.vec4.xyz, A ), 0.0f, tesk::AlmostEqualTolerance ) );
        REQUIRE( AlmostEqual( Dot( Q.vec4.xyz, B ), 0.0f, tesk::AlmostEqualTolerance ) );
    }
}

TEST_CASE( "CalcNormalized", "[quaternion]" )
{
    struct Case
    {
        CQuaternion Q;
        SExact Expected;
    };
    // A zero quaternion stays zero, and negative zeros come out as positive ones. The row (0, -3,
    // 0, 4) has length 5 and gives -0.6 and 0.8; (1, 1, 1, 1) has length 2 and gives halves.
    const Case Cases[] = {
        { CQuaternion( 0, 0, 0, 0 ), { 0, 0, 0, 0 } },
        { CQuaternion( -0.0f, -0.0f, -0.0f, -0.0f ), { 0, 0, 0, 0 } },
        { CQuaternion( 0, 0, 0, 2 ), { 0, 0, 0, 1 } },
        { CQuaternion( 0, -3, 0, 4 ), { 0, -0.6f, 0, 0.8f } },
        { CQuaternion( 1, 1, 1, 1 ), { 0.5f, 0.5f, 0.5f, 0.5f } },
    };
    for ( const Case& c : Cases )
    {
        const CQuaternion N = c.Q.CalcNormalized();
        INFO( N.vec4.x << ", " << N.vec4.y << ", " << N.vec4.z << ", " << N.vec4.w );
        CHECK( BitsEqual( N, c.Expected ) );
    }
    // A NaN in x makes the length NaN, which must reach w too. It must not be mistaken for a zero
    // length, which would return the zero quaternion and hide the bad input.
    const CQuaternion WithNan = CQuaternion( std::numeric_limits<float>::quiet_NaN(), 0, 0, 1 ).CalcNormalized();
    REQUIRE( std::isnan( WithNan.vec4.x ) );
    REQUIRE( std::isnan( WithNan.vec4.w ) );
}

TEST_CASE( "Quaternion product and inverse", "[quaternion]" )
{
    const CQuaternion I( 1, 0, 0, 0 );
    const CQuaternion J( 0, 1, 0, 0 );
    const CQuaternion K( 0, 0, 1, 0 );
    struct Case
    {
        const char* Label;
        CQuaternion A;
        CQuaternion B;
        CVector4f Expected;
    };
    // The general rows show the effect of order. For (1, 2, 3, 4) times (5, 6, 7, 8), the part
    // that ignores order is (28, 40, 52) and the cross product is (-4, 8, -4), which add up to
    // (24, 48, 48). Swapping the factors flips the cross product and gives (32, 32, 56). In both
    // orders w is 4 * 8 - (5 + 12 + 21) = -6.
    const Case Cases[] = {
        { "i j = k", I, J, CVector4f( 0, 0, 1, 0 ) },
        { "j i = -k", J, I, CVector4f( 0, 0, -1, 0 ) },
        { "j k = i", J, K, CVector4f( 1, 0, 0, 0 ) },
        { "k i = j", K, I, CVector4f( 0, 1, 0, 0 ) },
        { "i i = -1", I, I, CVector4f( 0, 0, 0, -1 ) },
        { "general", CQuaternion( 1, 2, 3, 4 ), CQuaternion( 5, 6, 7, 8 ), CVector4f( 24, 48, 48, -6 ) },
        { "general, swapped", CQuaternion( 5, 6, 7, 8 ), CQuaternion( 1, 2, 3, 4 ), CVector4f( 32, 32, 56, -6 ) },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label );
        const CVector4f P = ( c.A * c.B ).vec4;
        // Small integers are exact in a float, so no tolerance is needed. Here == is used instead
        // of BitsEqual, so the sign of a zero component is left open.
        CHECK( ( P.x == c.Expected.x && P.y == c.Expected.y && P.z == c.Expected.z && P.w == c.Expected.w ) );
    }

    // CalcInverse negates x, y and z and keeps w, which is the true inverse for unit quaternions
    // only. Negating also turns 0 into -0.0f, as the identity shows.
    const CQuaternion Inverse = CQuaternion( 1, -2, 3, 4 ).CalcInverse();
    REQUIRE( BitsEqual( Inverse, { -1, 2, -3, 4 } ) );
    REQUIRE( BitsEqual( CQuaternion::Identity().CalcInverse(), { -0.0f, -0.0f, -0.0f, 1 } ) );
    // No division by the squared length.
    REQUIRE( BitsEqual( CQuaternion( 0, 0, 2, 0 ).CalcInverse(), { -0.0f, -0.0f, -2, 0 } ) );
}

TEST_CASE( "Products compose rotations right to left", "[quaternion]" )
{
    CRandom Random( 99u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        // The order in which the two arguments draw from Random is up to the compiler, so the
        // checks must hold for any axis and angle and not for particular values.
        const CQuaternion A =
            CQuaternion::FromAxisAngle( Random.NextHemisphereVector(), Random.NextFloat() * tesk::TwoPi );
        const CQuaternion B =
            CQuaternion::FromAxisAngle( Random.NextHemisphereVector(), Random.NextFloat() * tesk::TwoPi );
        const CVector3f V = Random.NextHemisphereVector();
        // B acts on the vector first, then A. Swapping the factors gives another rotation in
        // general.
        REQUIRE( AlmostEqual( ( A * B ).CalcRotatedVector( V ), A.CalcRotatedVector( B.CalcRotatedVector( V ) ) ) );
        // This holds because the axis has unit length, which makes A a unit quaternion;
        // CalcInverse does not correct for length.
        REQUIRE( AlmostEqual( ( A * A.CalcInverse() ).vec4, CQuaternion::Identity().vec4 ) );
        REQUIRE( AlmostEqual( ( A.CalcInverse() * A ).vec4, CQuaternion::Identity().vec4 ) );
    }
}

TEST_CASE( "Rotating vectors", "[quaternion]" )
{
    const CVector3f V( 0.3f, -7.0f, 2.5f );
    const CVector3f Same = CQuaternion::Identity().CalcRotatedVector( V );
    // The identity must return the vector without any rounding, so the components are compared
    // with ==.
    REQUIRE( ( Same.x == V.x && Same.y == V.y && Same.z == V.z ) );

    // The quaternion (0, 1, 0, 0) has w = 0 and is a half-turn about y, so x goes to -x.
    const CVector3f Flipped = CQuaternion( 0, 1, 0, 0 ).CalcRotatedVector( CVector3f( 1, 0, 0 ) );
    REQUIRE( ( Flipped.x == -1.0f && Flipped.y == 0.0f && Flipped.z == 0.0f ) );

    // Right-handed: a positive quarter-turn about z takes x to y.
    const float QuarterTurn = tesk::TwoPi * 0.25f;
    const CQuaternion Q = CQuaternion::FromAxisAngle( CVector3f( 0, 0, 1 ), QuarterTurn );
    REQUIRE( AlmostEqual( Q.CalcRotatedVector( CVector3f( 1, 0, 0 ) ), CVector3f( 0, 1, 0 ) ) );
    // Half-angle form.
    REQUIRE( AlmostEqual( Q.vec4, CVector4f( 0, 0, std::sqrt( 0.5f ), std::sqrt( 0.5f ) ) ) );
    // The axis is taken as given.
    const CQuaternion Long = CQuaternion::FromAxisAngle( CVector3f( 0, 0, 2 ), QuarterTurn );
    REQUIRE( AlmostEqual( Long.vec4.z, 2.0f * std::sqrt( 0.5f ), tesk::AlmostEqualTolerance ) );
}

TEST_CASE( "CalcRotationMatrix agrees with CalcRotatedVector", "[quaternion]" )
{
    const CMatrix3f Identity = CQuaternion::Identity().CalcRotationMatrix();
    const CMatrix3f Expected = CMatrix3f::Identity();
    // The bits are compared, so the zeros off the diagonal must be positive as well.
    for ( int i = 0; i < 9; ++i )
    {
        CHECK( Bits( Identity.m[i] ) == Bits( Expected.m[i] ) );
    }

    // A quarter-turn about z: column 0 is the image of x, which is y.
    const CMatrix3f R = CQuaternion::FromAxisAngle( CVector3f( 0, 0, 1 ), tesk::TwoPi * 0.25f ).CalcRotationMatrix();
    REQUIRE( AlmostEqual( R.m[1], 1.0f, tesk::AlmostEqualTolerance ) );
    // The elements are stored column by column, so m[3] is the top of column 1, the image of y,
    // which is -x. A transposed matrix would turn the other way and swap the signs of m[1] and
    // m[3].
    REQUIRE( AlmostEqual( R.m[3], -1.0f, tesk::AlmostEqualTolerance ) );

    CRandom Random( 4242u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        const CQuaternion Q =
            CQuaternion::FromAxisAngle( Random.NextHemisphereVector(), Random.NextFloat() * tesk::TwoPi );
        const CVector3f V = Random.NextHemisphereVector();
        // Ties the two ways of rotating together for arbitrary rotations, so a change of
        // convention in just one of them fails here.
        REQUIRE( AlmostEqual( Q.CalcRotationMatrix() * V, Q.CalcRotatedVector( V ) ) );
    }
}
