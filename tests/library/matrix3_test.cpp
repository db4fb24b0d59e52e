/*
 * Checks the 3x3 float matrix against small integer cases worked by hand, which are exact in
 * float, and against rotations drawn from CRandom, which are held to a tolerance. Expected
 * matrices are written row by row, and FromRows turns them into the column-major array m, so a
 * test that reads m directly uses index 3 * column + row. Comparisons come in three strengths:
 * Equal and == take -0 as +0, Bits and SameBits tell them apart, and AlmostEqual allows for
 * rounding. The rotation tests play FromAxisAngle, CQuaternion, the transpose, the determinant and
 * the inverse against each other.
 */
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Matrix3f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

static_assert( std::is_trivially_copyable<CMatrix3f>::value, "" );
// Nine floats with no padding and no further member, so the nine elements are the whole object.
static_assert( sizeof( CMatrix3f ) == 9 * sizeof( float ), "" );
static_assert( noexcept( CMatrix3f() * CMatrix3f() ), "" );

namespace
{
// Row-major literal to column-major storage, so that the cases read like the matrices they are.
CMatrix3f FromRows( float a, float b, float c, float d, float e, float f, float g, float h, float i )
{
    CMatrix3f M;
    const float Rows[9] = { a, b, c, d, e, f, g, h, i };
    for ( int r = 0; r < 3; ++r )
    {
        for ( int col = 0; col < 3; ++col )
        {
            // The row index runs fastest in storage. With r = 0 and col = 1, b is read from
            // Rows[1] and lands in m[3].
            M.m[3 * col + r] = Rows[3 * r + col];
        }
    }
    return M;
}

// Compares with float ==, so -0 equals +0 and a NaN makes the matrices unequal, even a matrix and
// itself.
bool Equal( const CMatrix3f& A, const CMatrix3f& B )
{
    return std::equal( std::begin( A.m ), std::end( A.m ), std::begin( B.m ) );
}

// The last element is 10, not 9: with 9 the rows would be linearly dependent and the inverse tests
// would have nothing to invert. The determinant is 2 + 4 - 9 = -3.
const CMatrix3f Sample = FromRows( 1, 2, 3, 4, 5, 6, 7, 8, 10 );
} // namespace

TEST_CASE( "CMatrix3f construction and storage", "[matrix3]" )
{
    const CMatrix3f Zero;
    for ( float Element : Zero.m )
    {
        // Comparing bits demands +0; a plain == 0 would let -0 through.
        CHECK( Bits( Element ) == 0u );
    }
    const CMatrix3f I = CMatrix3f::Identity();
    const float Expected[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    for ( int i = 0; i < 9; ++i )
    {
        CHECK( Bits( I.m[i] ) == Bits( Expected[i] ) );
    }
    // Column by column: element (row 0, column 1) is at index 3.
    REQUIRE( Sample.m[3] == 2.0f );
    // Row 1, column 0. Together with m[3] this tells the two storage orders apart, which a
    // symmetric matrix could not do.
    REQUIRE( Sample.m[1] == 4.0f );

    const CMatrix3f T = Sample.CalcTranspose();
    REQUIRE( Equal( T, FromRows( 1, 4, 7, 2, 5, 8, 3, 6, 10 ) ) );
    REQUIRE( Equal( T.CalcTranspose(), Sample ) );
}

TEST_CASE( "CMatrix3f products", "[matrix3]" )
{
    const CMatrix3f B = FromRows( 2, 0, -1, 1, 3, 0, 0, 1, 4 );
    // The products are small integers, so exact equality is fair. Element (0, 0) is 1 * 2 + 2 * 1
    // + 3 * 0 = 4. The reverse order below gives a different matrix, so swapped operands show.
    REQUIRE( Equal( Sample * B, FromRows( 4, 9, 11, 13, 21, 20, 22, 34, 33 ) ) );
    REQUIRE( Equal( B * Sample, FromRows( -5, -4, -4, 13, 17, 21, 32, 37, 46 ) ) );
    REQUIRE( Equal( CMatrix3f::Identity() * Sample, Sample ) );
    REQUIRE( Equal( Sample * CMatrix3f::Identity(), Sample ) );

    const CVector3f V = Sample * CVector3f( 1, -1, 2 );
    REQUIRE( ( V.x == 5.0f && V.y == 11.0f && V.z == 19.0f ) );
    // The zero terms add nothing to finite inputs, so even 0.1 and 1e20 must come back without
    // rounding.
    const CVector3f W = CMatrix3f::Identity() * CVector3f( 0.1f, -3.0f, 1e20f );
    REQUIRE( ( W.x == 0.1f && W.y == -3.0f && W.z == 1e20f ) );

    // Quarter-turns about x and about z do not commute.
    const float QuarterTurn = tesk::TwoPi * 0.25f;
    const CMatrix3f X = CMatrix3f::FromAxisAngle( CVector3f( 1, 0, 0 ), QuarterTurn );
    const CMatrix3f Z = CMatrix3f::FromAxisAngle( CVector3f( 0, 0, 1 ), QuarterTurn );
    REQUIRE_FALSE( AlmostEqual( X * Z, Z * X ) );
    // Z is applied first: x goes to y, then the turn about x takes y to z.
    REQUIRE( AlmostEqual( ( X * Z ) * CVector3f( 1, 0, 0 ), CVector3f( 0, 0, 1 ) ) );
}

TEST_CASE( "CMatrix3f::FromAxisAngle", "[matrix3]" )
{
    const CMatrix3f R = CMatrix3f::FromAxisAngle( CVector3f( 0, 0, 1 ), tesk::TwoPi * 0.25f );
    // The sine must be exactly 1 here, and its sign at m[1] and m[3] fixes the direction of the
    // turn. The cosine elements need not be exactly 0, so the rotated vector is compared with a
    // tolerance.
    REQUIRE( R.m[1] == 1.0f );
    REQUIRE( R.m[3] == -1.0f );
    REQUIRE( AlmostEqual( R * CVector3f( 1, 0, 0 ), CVector3f( 0, 1, 0 ) ) );

    // The full angle: a half-turn about z negates x and y.
    REQUIRE( AlmostEqual( CMatrix3f::FromAxisAngle( CVector3f( 0, 0, 1 ), tesk::TwoPi * 0.5f ),
                          FromRows( -1, 0, 0, 0, -1, 0, 0, 0, 1 ) ) );

    CRandom Random( 777u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        // The draws are separate statements because the order in which function arguments are
        // evaluated is unspecified; drawn inside one call, the samples could differ between
        // compilers.
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CVector3f Axis = Random.NextHemisphereVector();
        const CVector3f V = Random.NextHemisphereVector();
        const CMatrix3f M = CMatrix3f::FromAxisAngle( Axis, Angle );
        const CQuaternion Q = CQuaternion::FromAxisAngle( Axis, Angle );
        // The matrix and the quaternion must agree on the direction of the turn as well as on its
        // size.
        REQUIRE( AlmostEqual( M * V, Q.CalcRotatedVector( V ) ) );
        // A rotation's transpose is its inverse on both sides. This holds only for an axis of unit
        // length.
        REQUIRE( AlmostEqual( M * M.CalcTranspose(), CMatrix3f::Identity() ) );
        REQUIRE( AlmostEqual( M.CalcTranspose() * M, CMatrix3f::Identity() ) );
        REQUIRE( AlmostEqual( Q.CalcRotationMatrix() * Q.CalcInverse().CalcRotationMatrix(), CMatrix3f::Identity() ) );
        // The axis stays put.
        REQUIRE( AlmostEqual( M * Axis, Axis ) );
    }
}

TEST_CASE( "CMatrix3f AlmostEqual looks at every element", "[matrix3]" )
{
    REQUIRE( AlmostEqual( Sample, Sample ) );
    for ( int i = 0; i < 9; ++i )
    {
        INFO( "element " << i );
        CMatrix3f Other = Sample;
        // The shift grows with the element, from 2e-5 for the 1 to 2e-4 for the 10, and has to
        // exceed the tolerance in each place. Both argument orders are tried, so the comparison
        // must be symmetric.
        Other.m[i] += 2e-5f * Sample.m[i];
        CHECK_FALSE( AlmostEqual( Sample, Other ) );
        CHECK_FALSE( AlmostEqual( Other, Sample ) );

        CMatrix3f Zero;
        CMatrix3f AtTolerance;
        // Measured from zero, the difference is the tolerance itself with no rounding, which shows
        // that the limit is inclusive.
        AtTolerance.m[i] = tesk::AlmostEqualTolerance;
        CHECK( AlmostEqual( Zero, AtTolerance ) );

        CMatrix3f WithNan = Sample;
        WithNan.m[i] = std::numeric_limits<float>::quiet_NaN();
        CHECK_FALSE( AlmostEqual( WithNan, WithNan ) );
        CMatrix3f WithInf = Sample;
        WithInf.m[i] = std::numeric_limits<float>::infinity();
        // Inf - Inf is NaN, which lies within no tolerance. A shortcut that accepts identical
        // elements first would break this.
        CHECK_FALSE( AlmostEqual( WithInf, WithInf ) );
    }
}

namespace
{
// Stricter than Equal: -0 differs from +0, while NaNs with the same bits match.
bool SameBits( const CMatrix3f& A, const CMatrix3f& B )
{
    return std::memcmp( A.m, B.m, sizeof A.m ) == 0;
}

CMatrix3f Diagonal3( float a, float b, float c )
{
    return FromRows( a, 0, 0, 0, b, 0, 0, 0, c );
}

// True only if all nine elements are infinite or NaN; a single finite one makes it false.
bool AllNonFinite( const CMatrix3f& M )
{
    return std::none_of( std::begin( M.m ), std::end( M.m ), []( float x ) { return std::isfinite( x ); } );
}

const float Nan3 = std::numeric_limits<float>::quiet_NaN();
} // namespace

static_assert( CMatrix3f::Identity()( 1, 1 ) == 1.0f && CMatrix3f::Identity()( 1, 2 ) == 0.0f,
               "the const element access is constexpr" );
static_assert( noexcept( CalcInverse( CMatrix3f() ) ) && noexcept( CalcDeterminant( CMatrix3f() ) ), "" );

TEST_CASE( "CMatrix3f element access and columns", "[matrix3]" )
{
    // Sample's values again in reading order, so that the expected value does not go through
    // FromRows.
    const float Rows[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 10 };
    for ( int r = 0; r < 3; ++r )
    {
        for ( int c = 0; c < 3; ++c )
        {
            INFO( "row " << r << ", column " << c );
            CHECK( Sample( r, c ) == Rows[3 * r + c] );
            CMatrix3f M;
            M( r, c ) = 42.0f;
            CHECK( M.m[3 * c + r] == 42.0f );
            // The other eight elements must still be zero, so a write that touches a second place
            // fails.
            CHECK( std::count( std::begin( M.m ), std::end( M.m ), 0.0f ) == 8 );
        }
    }
    // Column-major: ( 1, 2 ) is m[7].
    CMatrix3f M = Sample;
    M( 1, 2 ) = -1.0f;
    REQUIRE( M.m[7] == -1.0f );
    // The non-const access returns a reference into m, not a copy.
    REQUIRE( &M( 1, 2 ) == &M.m[7] );

    const CVector3f Expected[3] = { CVector3f( 1, 4, 7 ), CVector3f( 2, 5, 8 ), CVector3f( 3, 6, 10 ) };
    for ( int c = 0; c < 3; ++c )
    {
        INFO( "column " << c );
        const CVector3f Column = Sample.GetColumn( c );
        CHECK( ( Column.x == Expected[c].x && Column.y == Expected[c].y && Column.z == Expected[c].z ) );
    }
}

TEST_CASE( "CMatrix3f equality is IEEE equality of every element", "[matrix3]" )
{
    REQUIRE( Sample == Sample );
    REQUIRE_FALSE( Sample != Sample );
    for ( int i = 0; i < 9; ++i )
    {
        INFO( "element " << i );
        CMatrix3f Other = Sample;
        // One float upwards, as all the elements are below 100: the smallest change that equality
        // must notice.
        Other.m[i] = std::nextafter( Other.m[i], 100.0f );
        CHECK_FALSE( Sample == Other );
        CHECK( Sample != Other );
        CHECK_FALSE( Other == Sample );

        CMatrix3f WithNan = Sample;
        WithNan.m[i] = Nan3;
        CHECK_FALSE( WithNan == WithNan );
        CHECK( WithNan != WithNan );

        CMatrix3f NegativeZero;
        NegativeZero.m[i] = -0.0f;
        // IEEE equality takes -0 as equal to +0, so a memcmp in operator== would fail here.
        CHECK( CMatrix3f() == NegativeZero );
    }
}

TEST_CASE( "CMatrix3f determinant", "[matrix3]" )
{
    struct Case
    {
        const char* Label;
        CMatrix3f M;
        float Expected;
    };
    // Expected values are compared by their bits, so a singular matrix must give +0, not -0. The
    // integer cases cancel exactly.
    const Case Cases[] = {
        { "identity", CMatrix3f::Identity(), 1.0f },
        { "integers", Sample, -3.0f },
        { "diagonal", Diagonal3( 2, 3, 4 ), 24.0f },
        { "two rows swapped", FromRows( 0, 1, 0, 1, 0, 0, 0, 0, 1 ), -1.0f },
        { "zero", CMatrix3f(), 0.0f },
        { "two equal rows", FromRows( 1, 2, 3, 1, 2, 3, 4, 5, 6 ), 0.0f },
        { "two equal columns", FromRows( 1, 1, 3, 2, 2, 5, 4, 4, 6 ), 0.0f },
        { "rank one", FromRows( 1, 2, 3, 2, 4, 6, -3, -6, -9 ), 0.0f },
        // Expanded along the first column: ( a C00 + d C10 ) + g C20. Along the first row it is
        // -0x1.0624dep-6 (the exact value is -0.016).
        { "the expansion's order", FromRows( 0.4f, 0.3f, 0.1f, 0.8f, 0.9f, 0.3f, 0.8f, 0.7f, 0.1f ), -0x1.0624dap-6f },
        { "a NaN", FromRows( 1, 0, 0, 0, Nan3, 0, 0, 0, 1 ), Nan3 },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label );
        const float Got = CalcDeterminant( c.M );
        // Hexadecimal output shows the float exactly, so a difference in the last bit is visible
        // in the failure message.
        INFO( "got " << std::hexfloat << Got );
        // The bits of a NaN are not fixed, so any NaN matches an expected NaN.
        CHECK( ( Bits( Got ) == Bits( c.Expected ) || ( std::isnan( Got ) && std::isnan( c.Expected ) ) ) );
    }
    CRandom Random( 99u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CMatrix3f R = CMatrix3f::FromAxisAngle( Random.NextHemisphereVector(), Angle );
        REQUIRE( AlmostEqual( CalcDeterminant( R ), 1.0f, tesk::AlmostEqualTolerance ) );
    }
}

TEST_CASE( "CMatrix3f inverse", "[matrix3]" )
{
    REQUIRE( SameBits( CalcInverse( CMatrix3f::Identity() ), CMatrix3f::Identity() ) );
    // The determinant is 64 and its reciprocal is exact, so element (0, 0) is 32 / 64 = 0.5
    // without rounding.
    REQUIRE( SameBits( CalcInverse( Diagonal3( 2, 4, 8 ) ), Diagonal3( 0.5f, 0.25f, 0.125f ) ) );
    // A negative determinant: the zero cofactors times the negative reciprocal are -0.
    REQUIRE( SameBits( CalcInverse( Diagonal3( 2, 4, -8 ) ),
                       FromRows( 0.5f, -0.0f, -0.0f, -0.0f, 0.25f, -0.0f, -0.0f, -0.0f, -0.125f ) ) );
    // Permutations are their own transposes' inverses, exactly.
    const CMatrix3f Cycle = FromRows( 0, 0, 1, 1, 0, 0, 0, 1, 0 );
    // Equal, not SameBits: the sign of the zeros is left open here.
    REQUIRE( Equal( CalcInverse( Cycle ), Cycle.CalcTranspose() ) );

    const CMatrix3f Inverse = CalcInverse( Sample );
    REQUIRE( AlmostEqual( Sample * Inverse, CMatrix3f::Identity() ) );
    REQUIRE( AlmostEqual( Inverse * Sample, CMatrix3f::Identity() ) );
    // The determinant -3 has no exact reciprocal in float, hence the tolerance. Element (0, 0) is
    // ( 5 * 10 - 6 * 8 ) / -3 = -2 / 3.
    REQUIRE( AlmostEqual( Inverse, FromRows( -2.0f / 3, -4.0f / 3, 1, -2.0f / 3, 11.0f / 3, -2, 1, -2, 1 ) ) );

    // Each cofactor times one reciprocal: 13 * ( 1 / 22 ) here; the quotient 13 / 22 would end
    // in ...ba2 instead.
    const CMatrix3f Integers = FromRows( 3, 2, 3, 4, -1, 4, -1, 3, 1 );
    // -39 - 16 + 33 = -22, exact in float, so the next check sees only the rounding of the
    // reciprocal and of the product.
    REQUIRE( CalcDeterminant( Integers ) == -22.0f );
    REQUIRE( Bits( CalcInverse( Integers )( 0, 0 ) ) == Bits( 0x1.2e8ba4p-1f ) );

    // Singular matrices give no finite element (the reciprocal is infinite).
    for ( const CMatrix3f& Singular : { CMatrix3f(), FromRows( 1, 2, 3, 1, 2, 3, 4, 5, 6 ),
                                        FromRows( 1, 2, 3, 2, 4, 6, -3, -6, -9 ), Diagonal3( 1, 0, 1 ) } )
    {
        // Infinity times a nonzero cofactor is infinite and times a zero cofactor is NaN. For
        // Diagonal3( 1, 0, 1 ) only the middle cofactor is nonzero, so the result mixes both
        // kinds.
        CHECK( AllNonFinite( CalcInverse( Singular ) ) );
    }

    CRandom Random( 31u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CMatrix3f R = CMatrix3f::FromAxisAngle( Random.NextHemisphereVector(), Angle );
        REQUIRE( AlmostEqual( CalcInverse( R ), R.CalcTranspose() ) );
        // Inverting twice must lead back to R, with the rounding of both steps still inside the
        // tolerance.
        REQUIRE( AlmostEqual( CalcInverse( CalcInverse( R ) ), R ) );
    }
}
