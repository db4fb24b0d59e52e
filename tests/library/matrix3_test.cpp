/*
 * Checks the 3x3 matrix type against results worked out by hand and against quaternions. Expected
 * matrices are written row by row and turned into the type's column-by-column storage by a helper.
 * Where the inputs are small integers the results are exact and are compared with ==; rotations,
 * which round, go through the library's AlmostEqual. That makes the last test case, which checks
 * AlmostEqual itself element by element, a basis for the rotation checks.
 */
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Matrix3f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <type_traits>

static_assert( std::is_trivially_copyable<CMatrix3f>::value, "" );
static_assert( sizeof( CMatrix3f ) == 9 * sizeof( float ), "" );
// The operand is not evaluated. The assertion covers the constructors and the destructor as well
// as the product, since any of them that could throw would make it false.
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
            // Row and column swap their roles in the index: the 7 of Sample, at row 2 and column
            // 0, is read from Rows[6] and stored in m[2].
            M.m[3 * col + r] = Rows[3 * r + col];
        }
    }
    return M;
}

// Compares with ==, so -0 equals +0 and a matrix holding a NaN is not equal to itself.
bool Equal( const CMatrix3f& A, const CMatrix3f& B )
{
    return std::equal( std::begin( A.m ), std::end( A.m ), std::begin( B.m ) );
}

// Not symmetric, so a mix-up of rows and columns shows. No element is zero, which the AlmostEqual
// test needs because it changes each element by a fraction of itself.
const CMatrix3f Sample = FromRows( 1, 2, 3, 4, 5, 6, 7, 8, 10 );
} // namespace

TEST_CASE( "CMatrix3f construction and storage", "[matrix3]" )
{
    const CMatrix3f Zero;
    for ( float Element : Zero.m )
    {
        // Compared as bits, since == would also accept -0.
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
    REQUIRE( Sample.m[1] == 4.0f );

    const CMatrix3f T = Sample.CalcTranspose();
    // The expected matrix is written out by hand; transposing twice alone would also pass if
    // CalcTranspose did nothing.
    REQUIRE( Equal( T, FromRows( 1, 4, 7, 2, 5, 8, 3, 6, 10 ) ) );
    REQUIRE( Equal( T.CalcTranspose(), Sample ) );
}

TEST_CASE( "CMatrix3f products", "[matrix3]" )
{
    const CMatrix3f B = FromRows( 2, 0, -1, 1, 3, 0, 0, 1, 4 );
    // Integers this small multiply and add without rounding, so exact equality is right. The first
    // element is row 0 of Sample times column 0 of B: 1*2 + 2*1 + 3*0 = 4.
    REQUIRE( Equal( Sample * B, FromRows( 4, 9, 11, 13, 21, 20, 22, 34, 33 ) ) );
    REQUIRE( Equal( B * Sample, FromRows( -5, -4, -4, 13, 17, 21, 32, 37, 46 ) ) );
    REQUIRE( Equal( CMatrix3f::Identity() * Sample, Sample ) );
    REQUIRE( Equal( Sample * CMatrix3f::Identity(), Sample ) );

    const CVector3f V = Sample * CVector3f( 1, -1, 2 );
    REQUIRE( ( V.x == 5.0f && V.y == 11.0f && V.z == 19.0f ) );
    // The mixed magnitudes show any leak between components: 0.1 survives only if 1e20 enters x
    // multiplied by exactly zero.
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
    // The sine of the quarter-turn rounds to exactly 1, so these two elements can be compared with
    // ==. m[1] is row 1 of column 0 and m[3] is row 0 of column 1, so their signs fix the
    // direction of the turn.
    REQUIRE( R.m[1] == 1.0f );
    REQUIRE( R.m[3] == -1.0f );
    REQUIRE( AlmostEqual( R * CVector3f( 1, 0, 0 ), CVector3f( 0, 1, 0 ) ) );

    // The full angle: a half-turn about z negates x and y.
    REQUIRE( AlmostEqual( CMatrix3f::FromAxisAngle( CVector3f( 0, 0, 1 ), tesk::TwoPi * 0.5f ),
                          FromRows( -1, 0, 0, 0, -1, 0, 0, 0, 1 ) ) );

    CRandom Random( 777u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        // The draws come from one generator in a fixed order, so adding or moving one changes the
        // later cases too.
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CVector3f Axis = Random.NextHemisphereVector();
        const CVector3f V = Random.NextHemisphereVector();
        const CMatrix3f M = CMatrix3f::FromAxisAngle( Axis, Angle );
        const CQuaternion Q = CQuaternion::FromAxisAngle( Axis, Angle );
        // The matrix and the quaternion are built separately from the same axis and angle, so a
        // difference in handedness or in half against full angle shows here.
        REQUIRE( AlmostEqual( M * V, Q.CalcRotatedVector( V ) ) );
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
        // The change grows with the element, from 2e-5 at 1 to 2e-4 at 10, so it is past a
        // tolerance of 1e-5 whether that is taken as absolute or relative.
        Other.m[i] += 2e-5f * Sample.m[i];
        CHECK_FALSE( AlmostEqual( Sample, Other ) );
        CHECK_FALSE( AlmostEqual( Other, Sample ) );

        CMatrix3f Zero;
        CMatrix3f AtTolerance;
        AtTolerance.m[i] = tesk::AlmostEqualTolerance;
        // The limit is inclusive: a difference of exactly the tolerance still counts as equal.
        CHECK( AlmostEqual( Zero, AtTolerance ) );

        CMatrix3f WithNan = Sample;
        WithNan.m[i] = std::numeric_limits<float>::quiet_NaN();
        CHECK_FALSE( AlmostEqual( WithNan, WithNan ) );
        CMatrix3f WithInf = Sample;
        WithInf.m[i] = std::numeric_limits<float>::infinity();
        // Infinity minus infinity is NaN, which is within no tolerance, so even identical
        // infinities do not compare as almost equal.
        CHECK_FALSE( AlmostEqual( WithInf, WithInf ) );
    }
}
