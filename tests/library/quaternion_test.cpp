/*
 * Checks CQuaternion by comparing its results with hand-worked values, with a reference computed
 * in double, and with each other over pseudo-random rotations. Components are stored x, y, z, w,
 * with w last. Where the exact result matters, down to the sign of a zero, the checks go through
 * BitsEqual or Bits; where rounding is expected, they use AlmostEqual or Within. The first half
 * covers FromTwoVectors, normalising, products, inverses and rotating vectors, and the second Dot,
 * comparisons, Nlerp, Slerp and FromRotationMatrix. The random loops use fixed seeds, and the test
 * cases share no mutable state, so they can run in any order.
 */
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

static_assert( std::is_trivially_copyable<CQuaternion>::value, "" );
// Exactly four floats, so there is no room for padding or a further member.
static_assert( sizeof( CQuaternion ) == 4 * sizeof( float ), "" );
// The noexcept operator inspects the expression without evaluating it, so the arguments only have
// to have the right types.
static_assert( noexcept( CQuaternion::FromTwoVectors( CVector3f(), CVector3f() ) ), "" );
static_assert( noexcept( CQuaternion() * CQuaternion() ), "" );

namespace
{
// An aggregate, so the case tables can write expected components as a braced list, in the order x,
// y, z, w.
struct SExact
{
    float x, y, z, w;
};

// Every component, the sign of zero included.
bool BitsEqual( const CQuaternion& Q, const SExact& E )
{
    // Bit patterns rather than ==, because == takes -0 and +0 for equal. A result one rounding
    // step away fails too, so expected values have to be the exact floats.
    return Bits( Q.vec4.x ) == Bits( E.x ) && Bits( Q.vec4.y ) == Bits( E.y ) && Bits( Q.vec4.z ) == Bits( E.z ) &&
           Bits( Q.vec4.w ) == Bits( E.w );
}

float Length( const CQuaternion& Q )
{
    return std::sqrt( Q.vec4.x * Q.vec4.x + Q.vec4.y * Q.vec4.y + Q.vec4.z * Q.vec4.z + Q.vec4.w * Q.vec4.w );
}
} // namespace

// Two nearly opposite directions leave a cross product too short to give a reliable axis, so the
// axis is built from From alone. From = (0, 1, 0) has |x| = |z| = 0, which is not greater, so the
// axis is (0, -z, y) = (0, -0, 1). That is where the negative zeros in the table come from.
TEST_CASE( "FromTwoVectors of opposite directions takes the half-turn branch", "[quaternion]" )
{
    struct Case
    {
        CVector3f From;
        CVector3f To;
        SExact Expected;
    };
    // The last two rows are not exactly opposite. For To = (-1, 1e-3, 0), 1 + cos is about
    // (1e-3)^2 / 2 = 5e-7, under the relative threshold of 1e-6. The last row has the same angle
    // with lengths of 1000 and 1e-3, so it fails if the threshold stops being relative to the
    // lengths.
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
    for ( const Case& c : Cases )
    {
        const CQuaternion Q = CQuaternion::FromTwoVectors( c.From, c.To );
        INFO( Q.vec4.x << ", " << Q.vec4.y << ", " << Q.vec4.z << ", " << Q.vec4.w );
        CHECK( BitsEqual( Q, c.Expected ) );
        const float FromLength = std::sqrt( Dot( c.From, c.From ) );
        // The expected image is the unit From negated, not To. The axis ignores To in this branch,
        // so with To = (-1, 1e-3, 0) the turned vector misses To by about 1e-3.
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
        // 0) is (0, 0, 2e-3), so the axis is z once normalised, while the half-turn branch would
        // give y = 1 and z = 0.
        CHECK( std::fabs( Q.vec4.z ) > 0.99f );
        CHECK( Q.vec4.y == 0.0f );
        // w comes from a cancellation here, so the turn is only close to the exact one.
        const CVector3f Turned = Q.CalcRotatedVector( CVector3f( 1, 0, 0 ) );
        // Dividing by the length of To makes this the cosine of the angle between the two. A bound
        // of 0.9999 allows about 0.014 radians.
        CHECK( Dot( Turned, To ) / std::sqrt( Dot( To, To ) ) > 0.9999f );
    }
}

TEST_CASE( "FromTwoVectors of equal and of perpendicular directions", "[quaternion]" )
{
    // Only this pair is held to exact bits. The inputs below have lengths that bring rounding, so
    // they are compared within the tolerance.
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
    for ( float Scale : { 1.0f, 2.0f, 1e-3f, 1e3f } )
    {
        // The angle is 90 degrees and a quaternion holds half of it, so z = sin 45 and w = cos 45,
        // both sqrt( 1/2 ).
        const CQuaternion Q = CQuaternion::FromTwoVectors( CVector3f( 2, 0, 0 ) * Scale, CVector3f( 0, 3, 0 ) );
        CHECK( AlmostEqual( Q.vec4, CVector4f( 0, 0, Half, Half ) ) );
    }
}

TEST_CASE( "FromTwoVectors with a zero input", "[quaternion]" )
{
    // A zero From gives the zero quaternion, not the identity and not NaNs. A caller that may pass
    // one cannot count on a result of unit length.
    REQUIRE( BitsEqual( CQuaternion::FromTwoVectors( CVector3f( 0, 0, 0 ), CVector3f( 0, 2, 0 ) ), { 0, 0, 0, 0 } ) );
    REQUIRE( BitsEqual( CQuaternion::FromTwoVectors( CVector3f( 0, 0, 0 ), CVector3f( 0, 0, 0 ) ), { 0, 0, 0, 0 } ) );

    // A zero To: a unit half-turn about an axis perpendicular to From.
    for ( const CVector3f& From : { CVector3f( 1, 2, 3 ), CVector3f( 3, 2, 1 ), CVector3f( 0, -5, 0 ) } )
    {
        // The two axis forms of the half-turn cases show why the dot product below can be zero:
        // From = (1, 2, 3) gives (0, -3, 2), and From = (3, 2, 1) gives (-2, 3, 0), both at right
        // angles to From.
        const CQuaternion Q = CQuaternion::FromTwoVectors( From, CVector3f( 0, 0, 0 ) );
        CHECK( Q.vec4.w == 0.0f );
        CHECK( Dot( Q.vec4.xyz, From ) == 0.0f );
        CHECK( AlmostEqual( Length( Q ), 1.0f, tesk::AlmostEqualTolerance ) );
    }
}

TEST_CASE( "FromTwoVectors turns one direction onto the other", "[quaternion]" )
{
    CRandom Random( 12345u, 7u );
    for ( int i = 0; i < 2000; ++i )
    {
        const CVector3f A = Random.NextHemisphereVector();
        const CVector3f B = -Random.NextHemisphereVector();
        // The factors 3 and 0.5 change only the lengths, so the checks below can use A and B
        // unscaled.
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
    // A length of zero must not be divided by: the zero quaternion comes back as zeros, and its
    // negative zeros as +0. In the fourth row the length is sqrt( 9 + 16 ) = 5, which gives -3/5
    // and 4/5.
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
    // One NaN makes the length NaN, which must spread to the other components. A zero test written
    // so that a NaN passes for zero would return zeros here and hide the bad input.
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
    // In the general row w = 4*8 - (1*5 + 2*6 + 3*7) = -6 and x = 4*5 + 1*8 + (2*7 - 3*6) = 24.
    // Swapping the operands flips only the cross product (-4, 8, -4), so x becomes 28 + 4 = 32
    // while w stays. The small integers are exact in float, so no tolerance is needed.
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
        // The inner parentheses hand Catch a single bool, since it cannot take apart an expression
        // with &&. Comparing with == lets a zero have either sign.
        CHECK( ( P.x == c.Expected.x && P.y == c.Expected.y && P.z == c.Expected.z && P.w == c.Expected.w ) );
    }

    // The inverse is the conjugate: x, y and z change sign and w stays. That undoes a rotation
    // only for a unit quaternion; for (0, 0, 2, 0) the true inverse would have z = -0.5, not -2.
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
        // C++ leaves open which argument draws from Random first, so the sampled rotations can
        // differ between compilers. The checks compare results with each other and need no stored
        // values.
        const CQuaternion A =
            CQuaternion::FromAxisAngle( Random.NextHemisphereVector(), Random.NextFloat() * tesk::TwoPi );
        const CQuaternion B =
            CQuaternion::FromAxisAngle( Random.NextHemisphereVector(), Random.NextFloat() * tesk::TwoPi );
        const CVector3f V = Random.NextHemisphereVector();
        // A * B turns a vector by B first and then by A, as the nested calls on the right do.
        REQUIRE( AlmostEqual( ( A * B ).CalcRotatedVector( V ), A.CalcRotatedVector( B.CalcRotatedVector( V ) ) ) );
        REQUIRE( AlmostEqual( ( A * A.CalcInverse() ).vec4, CQuaternion::Identity().vec4 ) );
        REQUIRE( AlmostEqual( ( A.CalcInverse() * A ).vec4, CQuaternion::Identity().vec4 ) );
    }
}

TEST_CASE( "Rotating vectors", "[quaternion]" )
{
    const CVector3f V( 0.3f, -7.0f, 2.5f );
    const CVector3f Same = CQuaternion::Identity().CalcRotatedVector( V );
    REQUIRE( ( Same.x == V.x && Same.y == V.y && Same.z == V.z ) );

    // A half-turn about y. With components of 0 and 1 nothing is rounded, so the image of x is
    // compared exactly.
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
    // FromAxisAngle does not normalise the axis: with length 2, z is 2 sin 45, about 1.414, and
    // the result is no longer a unit quaternion. Callers have to pass a unit axis to get a
    // rotation.
    REQUIRE( AlmostEqual( Long.vec4.z, 2.0f * std::sqrt( 0.5f ), tesk::AlmostEqualTolerance ) );
}

TEST_CASE( "CalcRotationMatrix agrees with CalcRotatedVector", "[quaternion]" )
{
    const CMatrix3f Identity = CQuaternion::Identity().CalcRotationMatrix();
    const CMatrix3f Expected = CMatrix3f::Identity();
    for ( int i = 0; i < 9; ++i )
    {
        // Comparing bits also rejects a -0 off the diagonal, which == would let through.
        CHECK( Bits( Identity.m[i] ) == Bits( Expected.m[i] ) );
    }

    // A quarter-turn about z: column 0 is the image of x, which is y.
    const CMatrix3f R = CQuaternion::FromAxisAngle( CVector3f( 0, 0, 1 ), tesk::TwoPi * 0.25f ).CalcRotationMatrix();
    // Elements are stored column by column, so m[1] is row 1 of column 0 and m[3] is row 0 of
    // column 1. A transposed matrix, or a turn the other way, would swap the signs of the two.
    REQUIRE( AlmostEqual( R.m[1], 1.0f, tesk::AlmostEqualTolerance ) );
    REQUIRE( AlmostEqual( R.m[3], -1.0f, tesk::AlmostEqualTolerance ) );

    CRandom Random( 4242u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        const CQuaternion Q =
            CQuaternion::FromAxisAngle( Random.NextHemisphereVector(), Random.NextFloat() * tesk::TwoPi );
        const CVector3f V = Random.NextHemisphereVector();
        REQUIRE( AlmostEqual( Q.CalcRotationMatrix() * V, Q.CalcRotatedVector( V ) ) );
    }
}

// ---- Dot, comparisons, interpolation, the rotation of a matrix -------------------------------

static_assert( noexcept( Dot( CQuaternion(), CQuaternion() ) ), "" );
static_assert( noexcept( CQuaternion() == CQuaternion() ), "" );
static_assert( noexcept( Nlerp( CQuaternion(), CQuaternion(), 0.0f ) ), "" );
static_assert( noexcept( Slerp( CQuaternion(), CQuaternion(), 0.0f ) ), "" );
static_assert( noexcept( CQuaternion::FromRotationMatrix( CMatrix3f() ) ), "" );

namespace
{
const float Nan = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();
// Also used in tables of doubles. The nearest float is about 1.2e-8 below the true value, well
// within the 1e-7 allowed where those tables are checked.
const float Half = 0.70710678f; // sqrt( 1/2 )

// Q and -Q turn vectors alike, so this gives the other quaternion of the same rotation. Zeros
// change sign as well, which matters where bits are compared.
CQuaternion Negated( const CQuaternion& Q )
{
    return CQuaternion( -Q.vec4.x, -Q.vec4.y, -Q.vec4.z, -Q.vec4.w );
}

bool AllNan( const CQuaternion& Q )
{
    return std::isnan( Q.vec4.x ) && std::isnan( Q.vec4.y ) && std::isnan( Q.vec4.z ) && std::isnan( Q.vec4.w );
}

// Every component within Bound of the exact value, computed in double.
bool Within( const CQuaternion& Q, const double ( &Exact )[4], double Bound )
{
    for ( int i = 0; i < 4; ++i )
    {
        // Written as a negated <= so that a NaN component fails: comparisons with NaN are false,
        // and a plain > Bound would let it pass.
        if ( !( std::fabs( static_cast<double>( Q.Components()[i] ) - Exact[i] ) <= Bound ) )
        {
            return false;
        }
    }
    return true;
}

// The rotation by Angle about the unit axis (x, y, z), in double.
void Rotation( double x, double y, double z, double Angle, double ( &Q )[4] )
{
    const double s = std::sin( Angle / 2 );
    Q[0] = x * s;
    Q[1] = y * s;
    Q[2] = z * s;
    Q[3] = std::cos( Angle / 2 );
}

// Each component is rounded on its own, so the result has unit length only to within float
// rounding.
CQuaternion ToFloat( const double ( &Q )[4] )
{
    return CQuaternion( static_cast<float>( Q[0] ), static_cast<float>( Q[1] ), static_cast<float>( Q[2] ),
                        static_cast<float>( Q[3] ) );
}

std::string Describe( const CQuaternion& Q )
{
    return Catch::StringMaker<float>::convert( Q.vec4.x ) + ", " + Catch::StringMaker<float>::convert( Q.vec4.y ) +
           ", " + Catch::StringMaker<float>::convert( Q.vec4.z ) + ", " +
           Catch::StringMaker<float>::convert( Q.vec4.w );
}
} // namespace

TEST_CASE( "Dot of two quaternions sums its products in order", "[quaternion]" )
{
    struct Case
    {
        const char* Label;
        CQuaternion A;
        CQuaternion B;
        SExact Expected; // in x of the struct
    };
    // Only x of Expected is read, because Dot returns one number. In the first row the sum is 5 -
    // 12 + 21 + 32 = 46.
    const Case Cases[] = {
        { "integers", CQuaternion( 1, 2, 3, 4 ), CQuaternion( 5, -6, 7, 8 ), { 46, 0, 0, 0 } },
        { "a unit quaternion with itself",
          CQuaternion( 0.5f, -0.5f, 0.5f, 0.5f ),
          CQuaternion( 0.5f, -0.5f, 0.5f, 0.5f ),
          { 1, 0, 0, 0 } },
        // ((1 + 1e8) - 1e8) + 1 = 1, where pairs summed first, (1 + 1e8) + (-1e8 + 1), give 0.
        { "not pairwise", CQuaternion( 1, 1e8f, -1e8f, 1 ), CQuaternion( 1, 1, 1, 1 ), { 1, 0, 0, 0 } },
        // ((1e8 - 1e8) + 0) + 1 = 1, where w taken first, ((1 + 1e8) - 1e8) + 0, gives 0.
        { "w last", CQuaternion( 1e8f, -1e8f, 0, 1 ), CQuaternion( 1, 1, 0, 1 ), { 1, 0, 0, 0 } },
        // Every product -0: the sum is -0, which Slerp and Nlerp read as not negative.
        { "all products -0", CQuaternion( 1, 0, -0.0f, -0.0f ), CQuaternion( -0.0f, -1, 0, 0 ), { -0.0f, 0, 0, 0 } },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label );
        // Bits are needed for the last row, where the sum is -0. A sum started from 0.0f would
        // give +0, so it has to begin with the first product itself.
        CHECK( Bits( Dot( c.A, c.B ) ) == Bits( c.Expected.x ) );
    }
    CHECK( std::isnan( Dot( CQuaternion( Nan, 0, 0, 1 ), CQuaternion( 0, 0, 0, 1 ) ) ) );
}

TEST_CASE( "Quaternion == and != compare every component as IEEE floats", "[quaternion]" )
{
    const CQuaternion Q( 0.25f, -0.5f, 0.75f, 1.0f );
    struct Case
    {
        const char* Label;
        CQuaternion A;
        CQuaternion B;
        bool Equal;
    };
    // The changed components in the x, z and w rows are only two or three float steps away, so a
    // comparison with any usual tolerance would wrongly call them equal.
    const Case Cases[] = {
        { "the same", Q, Q, true },
        { "x differs", Q, CQuaternion( 0.2500001f, -0.5f, 0.75f, 1.0f ), false },
        { "y differs", Q, CQuaternion( 0.25f, 0.5f, 0.75f, 1.0f ), false },
        { "z differs", Q, CQuaternion( 0.25f, -0.5f, 0.7500001f, 1.0f ), false },
        { "w differs", Q, CQuaternion( 0.25f, -0.5f, 0.75f, 0.9999999f ), false },
        { "-0 and +0", CQuaternion( 0, -0.0f, 0, 1 ), CQuaternion( -0.0f, 0, 0, 1 ), true },
        { "the same rotation, negated", Q, Negated( Q ), false },
        { "infinities", CQuaternion( Inf, 0, 0, -Inf ), CQuaternion( Inf, 0, 0, -Inf ), true },
        { "a NaN, to itself", CQuaternion( 0, 0, Nan, 1 ), CQuaternion( 0, 0, Nan, 1 ), false },
        { "a NaN in w", CQuaternion( 0, 0, 0, Nan ), CQuaternion( 0, 0, 0, 1 ), false },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label );
        CHECK( ( c.A == c.B ) == c.Equal );
        // != has to be the exact opposite of ==, for a NaN too: there == is false and != is true,
        // even for a quaternion compared with itself.
        CHECK( ( c.A != c.B ) == !c.Equal );
        CHECK( ( c.B == c.A ) == c.Equal );
    }
}

TEST_CASE( "AlmostEqual of two quaternions", "[quaternion]" )
{
    const CQuaternion Q( 0.25f, -0.5f, 0.75f, 0.5f );
    CHECK( AlmostEqual( Q, Q ) );
    for ( int i = 0; i < 4; ++i )
    {
        // One component is moved at a time, so a comparison that skipped a component would fail on
        // Far. The steps 9e-6 and 2e-5 bracket the tolerance from both sides.
        CQuaternion Near = Q;
        Near.Components()[i] += 9e-6f;
        CQuaternion Far = Q;
        Far.Components()[i] += 2e-5f;
        INFO( "component " << i );
        CHECK( AlmostEqual( Q, Near ) );
        CHECK_FALSE( AlmostEqual( Q, Far ) );
    }
    // Component by component, not up to sign.
    CHECK_FALSE( AlmostEqual( Q, Negated( Q ) ) );
    // A NaN is not within tolerance of anything, itself included.
    CHECK_FALSE( AlmostEqual( CQuaternion( 0, 0, 0, Nan ), CQuaternion( 0, 0, 0, Nan ) ) );
}

TEST_CASE( "Nlerp along the shorter arc", "[quaternion]" )
{
    const CQuaternion X( 1, 0, 0, 0 );
    const CQuaternion Y( 0, 1, 0, 0 );
    const CQuaternion Identity = CQuaternion::Identity();
    const CQuaternion QuarterZ( 0, 0, Half, Half );
    struct Case
    {
        const char* Label;
        CQuaternion A;
        CQuaternion B;
        float T;
        double Expected[4];
    };
    // Half-way from the identity to QuarterZ the mean is (0, 0, 0.35355, 0.85355), of length
    // 0.92388. Dividing gives 0.38268 and 0.92388, the sine and cosine of 22.5 degrees. In the row
    // with A and -A, the second operand is flipped back to A first; otherwise the two would partly
    // cancel.
    const Case Cases[] = {
        { "T = 0 gives A", Identity, QuarterZ, 0.0f, { 0, 0, 0, 1 } },
        { "T = 1 gives B", Identity, QuarterZ, 1.0f, { 0, 0, Half, Half } },
        { "the middle of a quarter-turn", Identity, QuarterZ, 0.5f, { 0, 0, 0.38268343236, 0.92387953251 } },
        { "Dot < 0: towards -B", Identity, Negated( QuarterZ ), 0.5f, { 0, 0, 0.38268343236, 0.92387953251 } },
        { "Dot < 0, T = 1 gives -B", Identity, Negated( QuarterZ ), 1.0f, { 0, 0, Half, Half } },
        { "Dot = +0: towards B as given", X, Y, 0.5f, { Half, Half, 0, 0 } },
        { "Dot = -0: towards B as given",
          CQuaternion( 1, 0, -0.0f, -0.0f ),
          CQuaternion( -0.0f, -1, 0, 0 ),
          0.5f,
          { Half, -Half, 0, 0 } },
        { "A and -A: A", QuarterZ, Negated( QuarterZ ), 0.3f, { 0, 0, Half, Half } },
        { "normalised: A of length 2 at T = 0", CQuaternion( 0, 0, 0, 2 ), Y, 0.0f, { 0, 0, 0, 1 } },
        // Extrapolated along the line before normalising: 2 A - B = (-1, 0, 0, 2), over sqrt 5.
        { "T = -1", Identity, X, -1.0f, { -0.4472135955, 0, 0, 0.894427191 } },
    };
    for ( const Case& c : Cases )
    {
        const CQuaternion N = Nlerp( c.A, c.B, c.T );
        INFO( c.Label << ": " << Describe( N ) );
        CHECK( Within( N, c.Expected, 1e-7 ) );
    }
    // B and -B give the same bits: the arc is chosen by the sign of Dot alone.
    for ( const float T : { 0.0f, 0.2f, 0.5f, 1.0f, 1.7f } )
    {
        // Before normalising, Dot( A, B ) is 0.23, clear of zero. At a Dot of zero neither B nor
        // -B is flipped, and the two results would differ.
        const CQuaternion A = CQuaternion( 0.3f, -0.1f, 0.8f, 0.5f ).CalcNormalized();
        const CQuaternion B = CQuaternion( -0.6f, 0.2f, 0.1f, 0.7f ).CalcNormalized();
        INFO( "T = " << T );
        const CQuaternion N = Nlerp( A, B, T );
        const CQuaternion Flipped = Nlerp( A, Negated( B ), T );
        CHECK( ( Bits( N.vec4.x ) == Bits( Flipped.vec4.x ) && Bits( N.vec4.y ) == Bits( Flipped.vec4.y ) &&
                 Bits( N.vec4.z ) == Bits( Flipped.vec4.z ) && Bits( N.vec4.w ) == Bits( Flipped.vec4.w ) ) );
    }
    // The normalisation of CalcNormalized, zero included.
    const CQuaternion Long( 0, 3, 0, 4 );
    // Interpolating between equal ends leaves (0, 3, 0, 4) whatever T is, so this sees only the
    // division by the length 5. The zero quaternion next comes back as zeros, not NaNs.
    CHECK( BitsEqual( Nlerp( Long, Long, 0.25f ), { 0, 0.6f, 0, 0.8f } ) );
    CHECK( BitsEqual( Nlerp( CQuaternion( 0, 0, 0, 0 ), CQuaternion( 0, 0, 0, 0 ), 0.5f ), { 0, 0, 0, 0 } ) );
    CHECK( AllNan( Nlerp( CQuaternion( Nan, 0, 0, 1 ), Identity, 0.5f ) ) );
    CHECK( AllNan( Nlerp( Identity, CQuaternion( 0, 0, Nan, 1 ), 0.5f ) ) );
    // A NaN in T reaches x and y too, although both ends are 0 there.
    CHECK( AllNan( Nlerp( Identity, QuarterZ, Nan ) ) );
}

TEST_CASE( "Slerp along the shorter arc", "[quaternion]" )
{
    const CQuaternion X( 1, 0, 0, 0 );
    const CQuaternion Y( 0, 1, 0, 0 );
    const CQuaternion Identity = CQuaternion::Identity();
    // A turn of 0.6 radians about (2, -1, 2) / 3, and another of 2.5 radians about (0, 0.6, 0.8).
    double Turn1[4];
    double Turn2[4];
    Rotation( 2.0 / 3, -1.0 / 3, 2.0 / 3, 0.6, Turn1 );
    Rotation( 0.0, 0.6, 0.8, 2.5, Turn2 );
    const CQuaternion R1 = ToFloat( Turn1 );
    const CQuaternion R2 = ToFloat( Turn2 );
    struct Case
    {
        const char* Label;
        CQuaternion A;
        CQuaternion B;
        float T;
        double Angle; // Slerp( Identity, rotation by Angle, T ) turns by T Angle about the same axis
        double Axis[3];
    };
    const Case Cases[] = {
        { "a quarter of the way", Identity, R1, 0.25f, 0.6, { 2.0 / 3, -1.0 / 3, 2.0 / 3 } },
        { "half-way, a wide turn", Identity, R2, 0.5f, 2.5, { 0.0, 0.6, 0.8 } },
        { "three quarters", Identity, R2, 0.75f, 2.5, { 0.0, 0.6, 0.8 } },
        { "Dot < 0: the shorter way, towards -B", Identity, Negated( R2 ), 0.5f, 2.5, { 0.0, 0.6, 0.8 } },
        { "extrapolated back, T = -1", Identity, R1, -1.0f, 0.6, { 2.0 / 3, -1.0 / 3, 2.0 / 3 } },
        { "extrapolated on, T = 2", Identity, R1, 2.0f, 0.6, { 2.0 / 3, -1.0 / 3, 2.0 / 3 } },
        { "close: 1e-4 radians", Identity, ToFloat( { 0, 0, 5e-5, 0.99999999875 } ), 0.3f, 1e-4, { 0, 0, 1 } },
    };
    for ( const Case& c : Cases )
    {
        double Expected[4];
        // Starting from the identity, Slerp scales the angle and keeps the axis, so the exact
        // answer is one rotation by T * Angle. In the first row that is 0.25 * 0.6 = 0.15 radians.
        Rotation( c.Axis[0], c.Axis[1], c.Axis[2], c.Angle * static_cast<double>( c.T ), Expected );
        const CQuaternion S = Slerp( c.A, c.B, c.T );
        INFO( c.Label << ": " << Describe( S ) );
        // The rounding of the inputs to floats moves the exact result by a few 1e-8.
        CHECK( Within( S, Expected, 2e-6 ) );
    }

    // Equal and antipodal pairs stay at A; T = 0 and 1 give A and B' exactly.
    for ( const CQuaternion& A : { Identity, R1, R2, Negated( R2 ) } )
    {
        for ( const float T : { 0.0f, 0.4f, 1.0f, -0.5f, 1.5f } )
        {
            INFO( Describe( A ) << ", T = " << T );
            // The textbook weights sin( ( 1 - T ) a ) / sin a become 0/0 when the angle a is zero.
            // The result must stay at A, also for T outside 0 to 1.
            CHECK( AlmostEqual( Slerp( A, A, T ), A ) );
            CHECK( AlmostEqual( Slerp( A, Negated( A ), T ), A ) );
        }
    }
    struct End
    {
        const char* Label;
        CQuaternion A;
        CQuaternion B;
        CQuaternion Far; // B'
    };
    // Far is whichever of B and -B lies on A's side. Dot( R1, R2 ) is about 0.39, so R2 is kept as
    // it is and Negated( R2 ) is turned back into R2.
    const End Ends[] = {
        { "a wide turn", R1, R2, R2 },
        { "Dot < 0", R1, Negated( R2 ), R2 },
        { "orthogonal, Dot = +0", X, Y, Y },
        { "close, on the linear path", Identity, ToFloat( { 0, 0, 1e-4, 0.999999995 } ),
          ToFloat( { 0, 0, 1e-4, 0.999999995 } ) },
        { "close, Dot < 0", Identity, Negated( ToFloat( { 0, 0, 1e-4, 0.999999995 } ) ),
          ToFloat( { 0, 0, 1e-4, 0.999999995 } ) },
    };
    for ( const End& e : Ends )
    {
        INFO( e.Label );
        // The ends are met exactly, with no tolerance, but == allows a zero of either sign.
        CHECK( Slerp( e.A, e.B, 0.0f ) == e.A );
        CHECK( Slerp( e.A, e.B, 1.0f ) == e.Far );
    }

    // B and -B give the same bits, on the polynomial path and on the linear one.
    for ( const CQuaternion& B : { R2, ToFloat( { 0, 0, 1e-4, 0.999999995 } ) } )
    {
        for ( const float T : { 0.1f, 0.5f, 0.9f, 1.8f } )
        {
            const CQuaternion S = Slerp( R1, B, T );
            const CQuaternion Flipped = Slerp( R1, Negated( B ), T );
            INFO( Describe( B ) << ", T = " << T );
            CHECK( ( Bits( S.vec4.x ) == Bits( Flipped.vec4.x ) && Bits( S.vec4.y ) == Bits( Flipped.vec4.y ) &&
                     Bits( S.vec4.z ) == Bits( Flipped.vec4.z ) && Bits( S.vec4.w ) == Bits( Flipped.vec4.w ) ) );
        }
    }

    // Dot of +0 and of -0 keep B: half-way lies between A and B, not between A and -B.
    CHECK( Within( Slerp( X, Y, 0.5f ), { Half, Half, 0, 0 }, 1e-7 ) );
    CHECK( Within( Slerp( CQuaternion( 1, 0, -0.0f, -0.0f ), CQuaternion( -0.0f, -1, 0, 0 ), 0.5f ),
                   { Half, -Half, 0, 0 }, 1e-7 ) );

    CHECK( AllNan( Slerp( CQuaternion( Nan, 0, 0, 1 ), Identity, 0.5f ) ) );
    CHECK( AllNan( Slerp( Identity, CQuaternion( 0, Nan, 0, 1 ), 0.5f ) ) );
    CHECK( AllNan( Slerp( Identity, R2, Nan ) ) );
    // Returning A early for equal inputs, without looking at T, would fail here.
    CHECK( AllNan( Slerp( Identity, Identity, Nan ) ) );
    // An infinite T leaves no component finite, on either path.
    for ( const CQuaternion& B : { R2, Identity, ToFloat( { 1e-9, -1e-9, 1e-4, 0.999999995 } ) } )
    {
        for ( const float T : { Inf, -Inf } )
        {
            const CQuaternion S = Slerp( Identity, B, T );
            INFO( Describe( B ) << ", T = " << T << ": " << Describe( S ) );
            // Either an infinity or a NaN will do: where A and B agree in a component, 0 times
            // infinity gives NaN, and elsewhere an infinity may remain.
            CHECK( ( !std::isfinite( S.vec4.x ) && !std::isfinite( S.vec4.y ) && !std::isfinite( S.vec4.z ) &&
                     !std::isfinite( S.vec4.w ) ) );
        }
    }
}

TEST_CASE( "FromRotationMatrix in each branch of Shepperd's method", "[quaternion]" )
{
    struct Case
    {
        const char* Label;
        float m[9]; // column by column
        SExact Expected;
    };
    // The diagonal m[0], m[4], m[8] picks the branch. In the tied row it is (0, 0, -1): the trace
    // is -1, so m00 is taken with r = sqrt( 1 + 0 - 0 + 1 ) = sqrt 2. Then x = r / 2 and y = ( 1 +
    // 1 ) / ( 2 r ), both 0.7071.
    const Case Cases[] = {
        { "identity: the trace", { 1, 0, 0, 0, 1, 0, 0, 0, 1 }, { 0, 0, 0, 1 } },
        { "a half-turn about x: m00", { 1, 0, 0, 0, -1, 0, 0, 0, -1 }, { 1, 0, 0, 0 } },
        { "a half-turn about y: m11", { -1, 0, 0, 0, 1, 0, 0, 0, -1 }, { 0, 1, 0, 0 } },
        { "a half-turn about z: m22", { -1, 0, 0, 0, -1, 0, 0, 0, 1 }, { 0, 0, 1, 0 } },
        // About (1, 1, 0) / sqrt 2: m00 = m11, and the tie goes to m00.
        { "m00 and m11 tied", { 0, 1, 0, 1, 0, 0, 0, 0, -1 }, { 0.70710677f, 0.70710677f, 0, 0 } },
        // The zero matrix: trace 0 is not > 0; m00 then, with r = 1.
        { "the zero matrix", { 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0.5f, 0, 0, 0 } },
    };
    for ( const Case& c : Cases )
    {
        CMatrix3f M;
        // Both arrays hold the elements column by column, so a straight copy needs no index
        // conversion.
        std::copy( std::begin( c.m ), std::end( c.m ), M.m );
        const CQuaternion Q = CQuaternion::FromRotationMatrix( M );
        INFO( c.Label << ": " << Describe( Q ) );
        CHECK( BitsEqual( Q, c.Expected ) );
    }

    // Each branch from a rotation whose component of that branch is the largest (w for the
    // trace, with w^2 > 1/4), negative on purpose: the result is Q or -Q, and the branch's own
    // component comes out positive.
    const CQuaternion Dominant[] = {
        CQuaternion( 0.3f, -0.2f, 0.1f, -0.9f ).CalcNormalized(),
        CQuaternion( -0.9f, 0.3f, -0.2f, 0.1f ).CalcNormalized(),
        CQuaternion( 0.1f, -0.9f, 0.3f, -0.2f ).CalcNormalized(),
        CQuaternion( -0.2f, 0.1f, -0.9f, 0.3f ).CalcNormalized(),
    };
    // The component that comes out positive in each branch, by index: w for the trace, then x, y
    // and z. The trace is 4 w^2 - 1: about 2.4 for the first quaternion, and between -0.96 and
    // -0.62 for the others, which therefore go on to the diagonal. Keep this in step with the
    // order of Dominant.
    const int Chosen[] = { 3, 0, 1, 2 };
    for ( int b = 0; b < 4; ++b )
    {
        const CQuaternion& Q = Dominant[b];
        const CQuaternion R = CQuaternion::FromRotationMatrix( Q.CalcRotationMatrix() );
        INFO( "branch " << b << ": " << Describe( R ) );
        CHECK( R.Components()[Chosen[b]] > 0.0f );
        // The dominant component of Q is negative and that of R positive, so R has to be -Q and
        // not merely either of the two.
        CHECK( AlmostEqual( R, Negated( Q ) ) );
    }

    // The round trip, within 2e-6 up to the sign.
    CRandom Random( 777u, 3u );
    for ( int i = 0; i < 4000; ++i )
    {
        const CQuaternion Q =
            CQuaternion::FromAxisAngle( Random.NextHemisphereVector(), Random.NextFloat() * tesk::TwoPi );
        const CQuaternion R = CQuaternion::FromRotationMatrix( Q.CalcRotationMatrix() );
        // The matrix is the same for Q and -Q, so the sign is lost on the way and is recovered
        // here. Dot is close to 1 or -1 for a correct result, so the test is never near its tie.
        const float Sign = Dot( Q, R ) < 0.0f ? -1.0f : 1.0f;
        double Exact[4];
        for ( int k = 0; k < 4; ++k )
        {
            Exact[k] = static_cast<double>( Q.Components()[k] * Sign );
        }
        INFO( Describe( Q ) << " -> " << Describe( R ) );
        // The bound applies to the worst component, whichever branch was taken.
        REQUIRE( Within( R, Exact, 2e-6 ) );
    }

    // NaNs: on the diagonal everywhere, elsewhere where read.
    CMatrix3f M = CMatrix3f::Identity();
    // m[4] is m11. In Shepperd's method the square root of each branch takes in all three diagonal
    // elements, so the NaN reaches every component whichever branch is chosen.
    M.m[4] = Nan;
    CHECK( AllNan( CQuaternion::FromRotationMatrix( M ) ) );
    // Start again from the identity, or the NaN on the diagonal would hide the effect of the next
    // one.
    M = CMatrix3f::Identity();
    M.m[5] = Nan; // m21: x of the trace branch
    const CQuaternion Q = CQuaternion::FromRotationMatrix( M );
    CHECK( std::isnan( Q.vec4.x ) );
    // x is replaced by 0 so that the other three can be compared by bits: they do not read m21 and
    // keep the identity's values exactly.
    CHECK( BitsEqual( CQuaternion( 0, Q.vec4.y, Q.vec4.z, Q.vec4.w ), { 0, 0, 0, 1 } ) );
}
