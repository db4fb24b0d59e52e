/*
 * Checks the 4x4 float matrix: storage, products, determinant, both inverses, comparisons,
 * transforms of points and directions, and the forms of BuildTransform. Literals are written by
 * rows and FromRows places them at m[4 * column + row], which puts the translation in m[12] to
 * m[14]. The shared constants A and B feed most of the general cases, and a plain double-precision
 * Product serves as the reference for operator*. Where two routes must do the same arithmetic,
 * such as the scalar and vector scales, results are compared by bits; rotations and general
 * inverses are compared with a tolerance.
 */
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Matrix4f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

static_assert( std::is_trivially_copyable<CMatrix4f>::value, "" );
// Sixteen floats with no padding, which BitsEqual needs: its memcmp would otherwise read bytes
// that hold no element.
static_assert( sizeof( CMatrix4f ) == 16 * sizeof( float ), "" );
static_assert( noexcept( CMatrix4f() * CMatrix4f() ), "" );
static_assert( noexcept( CalcInverse( CMatrix4f() ) ), "" );

namespace
{
const float Nan = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Row-major literal to column-major storage.
CMatrix4f FromRows( const float ( &Rows )[16] )
{
    // The parameter is a reference to an array of 16, so a longer list does not compile, while a
    // shorter one is filled up with zeros without a message.
    CMatrix4f M;
    for ( int r = 0; r < 4; ++r )
    {
        for ( int c = 0; c < 4; ++c )
        {
            // Rows[3], the end of the first row, goes to m[12], the first element of the
            // translation column.
            M.m[4 * c + r] = Rows[4 * r + c];
        }
    }
    return M;
}

CMatrix4f Diagonal( float a, float b, float c, float d )
{
    // Relies on the default constructor zeroing the matrix; only the diagonal, five floats apart
    // in storage, is written.
    CMatrix4f M;
    M.m[0] = a;
    M.m[5] = b;
    M.m[10] = c;
    M.m[15] = d;
    return M;
}

// Element values, so -0 equals +0.
bool Equal( const CMatrix4f& A, const CMatrix4f& B )
{
    return std::equal( std::begin( A.m ), std::end( A.m ), std::begin( B.m ) );
}

// Tells -0 from +0 and compares NaNs by their bits. Use it where both sides must come from the
// same arithmetic, and Equal where the sign of a zero may differ.
bool BitsEqual( const CMatrix4f& A, const CMatrix4f& B )
{
    return std::memcmp( A.m, B.m, sizeof A.m ) == 0;
}

// Reference product in double: exact for the small integers used here.
CMatrix4f Product( const CMatrix4f& A, const CMatrix4f& B )
{
    CMatrix4f Result;
    for ( int r = 0; r < 4; ++r )
    {
        for ( int c = 0; c < 4; ++c )
        {
            double Sum = 0.0;
            for ( int k = 0; k < 4; ++k )
            {
                // Row r of A with column c of B: k walks along the row in steps of four floats and
                // down the column in steps of one.
                Sum += double( A.m[4 * k + r] ) * double( B.m[4 * c + k] );
            }
            Result.m[4 * c + r] = float( Sum );
        }
    }
    return Result;
}

// Small integers keep products and determinants exact. Neither matrix is symmetric and neither has
// the fourth row 0, 0, 0, 1, so code that assumes an affine matrix or mixes up rows and columns
// gives wrong values. Parameters called A and B in the helpers hide these constants.
const CMatrix4f A = FromRows( { 2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -3, 7, 0, 2, 1 } );
const CMatrix4f B = FromRows( { 1, 0, 2, -1, 3, 1, 0, 2, -2, 4, 1, 0, 0, -1, 3, 5 } );

CMatrix4f RandomRotation( CRandom& Random )
{
    // The angle is drawn before the axis, in statements of their own. As arguments of one call the
    // two draws could happen in either order and change the samples.
    const float Angle = Random.NextFloat() * tesk::TwoPi;
    const CVector3f Axis = Random.NextHemisphereVector();
    return CMatrix4f( CMatrix3f::FromAxisAngle( Axis, Angle ) );
}
} // namespace

TEST_CASE( "CMatrix4f construction and storage", "[matrix4]" )
{
    const CMatrix4f Zero;
    for ( float Element : Zero.m )
    {
        CHECK( Bits( Element ) == 0u );
    }
    // By bits, so the twelve zeros of the identity must be +0.
    REQUIRE( BitsEqual( CMatrix4f::Identity(), Diagonal( 1, 1, 1, 1 ) ) );

    CMatrix3f L;
    for ( int i = 0; i < 9; ++i )
    {
        // Nine different values in storage order, so the first column is 1, 2, 3 and any swapped
        // or misplaced element shows.
        L.m[i] = float( i + 1 );
    }
    const CMatrix4f M( L, CVector3f( -5, 0.5f, 7 ) );
    // In storage order, not by rows: the zeros at 3, 7 and 11 are the fourth row, and the last
    // four values are the translation and the 1.
    const float Expected[16] = { 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, -5, 0.5f, 7, 1 };
    for ( int i = 0; i < 16; ++i )
    {
        CHECK( Bits( M.m[i] ) == Bits( Expected[i] ) );
    }
    const CVector3f T = M.GetTranslation();
    REQUIRE( ( T.x == -5.0f && T.y == 0.5f && T.z == 7.0f ) );
    const CMatrix4f NoTranslation( L );
    // Without a translation argument the fourth column must still be complete: three +0 and a 1.
    REQUIRE( ( Bits( NoTranslation.m[12] ) == 0u && Bits( NoTranslation.m[13] ) == 0u &&
               Bits( NoTranslation.m[14] ) == 0u && NoTranslation.m[15] == 1.0f ) );

    REQUIRE( Equal( A.CalcTranspose(), FromRows( { 2, 1, 0, 7, -1, 4, 5, 0, 0, -2, 1, 2, 3, 0, -3, 1 } ) ) );
}

TEST_CASE( "CMatrix4f products", "[matrix4]" )
{
    REQUIRE( Equal( A * B, Product( A, B ) ) );
    REQUIRE( Equal( B * A, Product( B, A ) ) );
    // Guards the two checks above: if A and B commuted, swapped operands would go unnoticed.
    REQUIRE_FALSE( Equal( A * B, B * A ) );
    // Bits can be demanded although some zero terms are -0: each zero of A also brings in a +0,
    // and +0 plus -0 is +0.
    REQUIRE( BitsEqual( CMatrix4f::Identity() * A, A ) );
    REQUIRE( BitsEqual( A * CMatrix4f::Identity(), A ) );

    // The first element is 2 * 1 + -1 * -2 + 0 * 3 + 3 * 1 = 7.
    const CVector4f V = A * CVector4f( 1, -2, 3, 1 );
    REQUIRE( ( V.x == 7.0f && V.y == -13.0f && V.z == -10.0f && V.w == 14.0f ) );
    // A direction (w = 0) does not pick up the translation.
    const CMatrix4f Moved( CMatrix3f::Identity(), CVector3f( 10, 20, 30 ) );
    const CVector4f Point = Moved * CVector4f( 1, 2, 3, 1 );
    const CVector4f Direction = Moved * CVector4f( 1, 2, 3, 0 );
    // The point becomes ( 1 + 10, 2 + 20, 3 + 30 ) because its w of 1 multiplies the translation
    // column.
    REQUIRE( ( Point.x == 11.0f && Point.y == 22.0f && Point.z == 33.0f && Point.w == 1.0f ) );
    REQUIRE( ( Direction.x == 1.0f && Direction.y == 2.0f && Direction.z == 3.0f && Direction.w == 0.0f ) );

    const CMatrix4f Scaled = A * -0.5f;
    for ( int i = 0; i < 16; ++i )
    {
        // Halving is exact for these integers. The zeros of A turn into -0 on both sides.
        CHECK( Scaled.m[i] == A.m[i] * -0.5f );
    }
}

TEST_CASE( "CalcDeterminant", "[matrix4]" )
{
    struct Case
    {
        const char* Label;
        CMatrix4f M;
        float Expected;
    };
    // In the rank 3 case the second row is twice the first. A translation leaves the determinant
    // at 1 whatever its size.
    const Case Cases[] = {
        { "zero", CMatrix4f(), 0.0f },
        { "identity", CMatrix4f::Identity(), 1.0f },
        { "diagonal", Diagonal( 2, 3, 4, 5 ), 120.0f },
        { "two rows swapped", FromRows( { 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } ), -1.0f },
        { "general", A, -199.0f },
        { "general", B, 224.0f },
        { "rank 3", FromRows( { 1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 2, 1 } ), 0.0f },
        { "translation", CMatrix4f( CMatrix3f::Identity(), CVector3f( 1, 25, -2 ) ), 1.0f },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label );
        // The integers stay exact, so no tolerance is needed. Plain == accepts -0 for the zero
        // cases.
        CHECK( CalcDeterminant( c.M ) == c.Expected );
    }
}

TEST_CASE( "CalcInverse", "[matrix4]" )
{
    // A translation inverts exactly.
    const CVector3f Pos( 1, 25, -2 );
    const CMatrix4f M( CMatrix3f::Identity(), Pos );
    const CMatrix4f MI = CalcInverse( M );
    // The determinant is 1, so nothing is rounded. Equal is used because the sign of the zeros is
    // not part of the claim.
    REQUIRE( Equal( MI, CMatrix4f( CMatrix3f::Identity(), -Pos ) ) );
    const CVector3f T = MI.GetTranslation();
    REQUIRE( ( T.x == -1.0f && T.y == -25.0f && T.z == 2.0f ) );
    REQUIRE( Equal( M * MI, CMatrix4f::Identity() ) );
    REQUIRE( Equal( MI * M, CMatrix4f::Identity() ) );

    // General matrices: every cofactor's sign and place shows in A * inverse(A).
    for ( const CMatrix4f& G : { A, B, Diagonal( 2, -4, 0.5f, 8 ) } )
    {
        // Both orders are checked, since rounding can differ between a left and a right inverse.
        CHECK( AlmostEqual( G * CalcInverse( G ), CMatrix4f::Identity() ) );
        CHECK( AlmostEqual( CalcInverse( G ) * G, CMatrix4f::Identity() ) );
    }
    // The determinant is -32, a power of two, so the reciprocals are exact. Equal lets zero
    // cofactors become -0 through the negative sign.
    REQUIRE( Equal( CalcInverse( Diagonal( 2, -4, 0.5f, 8 ) ), Diagonal( 0.5f, -0.25f, 2, 0.125f ) ) );

    // Rotations invert to their transposes.
    CRandom Random( 31337u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        const CMatrix4f R = RandomRotation( Random );
        REQUIRE( AlmostEqual( CalcInverse( R ), R.CalcTranspose() ) );
        const CMatrix4f RT( CMatrix3f::FromAxisAngle( Random.NextHemisphereVector(), 1.0f ), CVector3f( -5, 0, 7 ) );
        // Inverse and transform are multiplied first, so the point meets one matrix close to the
        // identity and must come back to where it was.
        const CVector4f P = ( CalcInverse( RT ) * RT ) * CVector4f( 1, 25, -2, 1 );
        REQUIRE( AlmostEqual( P.xyz, CVector3f( 1, 25, -2 ) ) );
    }

    // No test of the determinant: a singular matrix gives non-finite elements.
    const CMatrix4f Singular = CalcInverse( CMatrix4f() );
    for ( float Element : Singular.m )
    {
        // All cofactors of the zero matrix are 0, and both 0 / 0 and 0 times infinity are NaN.
        CHECK_FALSE( std::isfinite( Element ) );
    }
}

TEST_CASE( "CalcInverseWithCheck", "[matrix4]" )
{
    const float Tol = tesk::AlmostEqualTolerance;
    struct Case
    {
        const char* Label;
        CMatrix4f M;
        bool Expected;
    };
    // The limit is strict and on the magnitude: a determinant of exactly plus or minus Tol is
    // refused and the next float outwards is accepted. It does not scale with the matrix, so 0.01
    // on the diagonal gives 1e-8 and is refused. Inf * 0 makes the determinant NaN, which must
    // fail as well, so the test has to be of a kind that NaN does not pass.
    const Case Cases[] = {
        { "zero", CMatrix4f(), false },
        { "determinant exactly 1e-5", Diagonal( Tol, 1, 1, 1 ), false },
        { "determinant exactly -1e-5", Diagonal( -Tol, 1, 1, 1 ), false },
        { "determinant one float above 1e-5", Diagonal( std::nextafter( Tol, 1.0f ), 1, 1, 1 ), true },
        { "determinant one float below -1e-5", Diagonal( -std::nextafter( Tol, 1.0f ), 1, 1, 1 ), true },
        { "absolute: a well-conditioned but small matrix", Diagonal( 0.01f, 0.01f, 0.01f, 0.01f ), false },
        { "NaN determinant", Diagonal( Nan, 1, 1, 1 ), false },
        { "infinite element", Diagonal( Inf, 0, 1, 1 ), false },
        { "identity", CMatrix4f::Identity(), true },
        { "negative determinant", FromRows( { 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } ), true },
        { "general", A, true },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label );
        CMatrix4f Inverse;
        for ( int i = 0; i < 16; ++i )
        {
            // The values 100 to 115 are a recognisable filling, so even a partial write on refusal
            // is noticed.
            Inverse.m[i] = float( 100 + i );
        }
        const CMatrix4f Before = Inverse;
        CHECK( CalcInverseWithCheck( c.M, Inverse ) == c.Expected );
        if ( c.Expected )
        {
            const CMatrix4f Direct = CalcInverse( c.M );
            // On success the checked form must give the same bits as CalcInverse, not just a close
            // result.
            CHECK( BitsEqual( Inverse, Direct ) );
        }
        else
        {
            // A refusal leaves the output as the caller had it, so a caller may keep a fallback
            // value there.
            CHECK( BitsEqual( Inverse, Before ) );
        }
    }

    // A zero out-parameter stays zero.
    CMatrix4f Zero;
    REQUIRE_FALSE( CalcInverseWithCheck( CMatrix4f(), Zero ) );
    REQUIRE( BitsEqual( Zero, CMatrix4f() ) );
}

TEST_CASE( "CMatrix4f AlmostEqual", "[matrix4]" )
{
    REQUIRE( AlmostEqual( A, A ) );
    for ( int i = 0; i < 16; ++i )
    {
        INFO( "element " << i );
        CMatrix4f Other = A;
        // An absolute shift, because A has zero elements that a relative one would leave
        // unchanged. At the largest element, 7, a float is still fine enough to hold it.
        Other.m[i] += 2e-5f;
        CHECK_FALSE( AlmostEqual( A, Other ) );
        CHECK_FALSE( AlmostEqual( Other, A ) );

        CMatrix4f AtTolerance;
        AtTolerance.m[i] = tesk::AlmostEqualTolerance;
        CHECK( AlmostEqual( CMatrix4f(), AtTolerance ) );
        // The very next float above the tolerance fails, so the limit is inclusive and exact.
        AtTolerance.m[i] = std::nextafter( tesk::AlmostEqualTolerance, 1.0f );
        CHECK_FALSE( AlmostEqual( CMatrix4f(), AtTolerance ) );

        CMatrix4f WithNan = A;
        WithNan.m[i] = Nan;
        CHECK_FALSE( AlmostEqual( WithNan, WithNan ) );
        // NaN on one side only must fail too, besides the matrix compared with itself.
        CHECK_FALSE( AlmostEqual( A, WithNan ) );
        CMatrix4f WithInf = A;
        WithInf.m[i] = -Inf;
        // The difference of two equal infinities is NaN, so even identical matrices fail.
        // operator== differs here.
        CHECK_FALSE( AlmostEqual( WithInf, WithInf ) );
    }
    // -0 and +0 are equal.
    REQUIRE( AlmostEqual( CMatrix4f() * -1.0f, CMatrix4f() ) );
}

TEST_CASE( "BuildTransform", "[matrix4]" )
{
    // R with a translation, a fourth row of its own and R[15] = 9: the vector forms read only
    // columns 0-2, row 3 included.
    const CMatrix4f R = FromRows( { 1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60, -1, -2, -3, 9 } );
    const CVector3f T( 10, 20, 30 );

    const CMatrix4f PerAxis = CMatrix4f::BuildTransform( T, R, CVector3f( 2, -3, 0 ) );
    // Columns 0 to 2 are scaled by 2, -3 and 0; the 40, 50, 60 and 9 of R do not appear, as T and
    // a 1 take that column. The fourth row is scaled as well: -1 * 2 = -2 and -2 * -3 = 6.
    REQUIRE( Equal( PerAxis, FromRows( { 2, -6, 0, 10, 8, -15, 0, 20, 14, -24, 0, 30, -2, 6, -0.0f, 1 } ) ) );

    const CMatrix4f Uniform = CMatrix4f::BuildTransform( T, R, -2.0f );
    // A negative scale reaches the fourth row too, where -1, -2, -3 become 2, 4, 6.
    REQUIRE( Equal( Uniform, FromRows( { -2, -4, -6, 10, -8, -10, -12, 20, -14, -16, -18, 30, 2, 4, 6, 1 } ) ) );
    REQUIRE( Uniform.m[15] == 1.0f );

    // The matrix form is (T * R) * S, left to right.
    const CMatrix4f S = Diagonal( 2, -3, 0.5f, 1 );
    REQUIRE( BitsEqual( CMatrix4f::BuildTransform( A, B, S ), ( A * B ) * S ) );

    CRandom Random( 2024u, 0u );
    for ( int i = 0; i < 1000; ++i )
    {
        const CMatrix4f Rotation = RandomRotation( Random );
        const CVector3f Translation = Random.NextHemisphereVector() * 100.0f;
        // For draws from 0 to 1 the scale lies between -50 and 50, so mirrored transforms are
        // covered.
        const float s = Random.NextFloat() * 100.0f - 50.0f;
        const CVector3f Scale( s, s, s );
        // The scalar and the (s, s, s) forms are identical to the bit.
        REQUIRE( BitsEqual( CMatrix4f::BuildTransform( Translation, Rotation, s ),
                            CMatrix4f::BuildTransform( Translation, Rotation, Scale ) ) );
        // Both equal the matrix form for an affine rotation: scale, then rotate, then translate.
        const CMatrix4f Composed = CMatrix4f::BuildTransform( CMatrix4f( CMatrix3f::Identity(), Translation ), Rotation,
                                                              Diagonal( s, s, s, 1 ) );
        // The matrix form only adds products with zero, which change no value but can change the
        // sign of a zero, hence Equal and not BitsEqual.
        REQUIRE( Equal( CMatrix4f::BuildTransform( Translation, Rotation, s ), Composed ) );
        const CVector4f P = CMatrix4f::BuildTransform( Translation, Rotation, s ) * CVector4f( 1, 0, 0, 1 );
        // The expected point is built step by step: ( s, 0, 0 ) is rotated with w = 0 and the
        // translation is added last.
        const CVector3f Expected = ( Rotation * CVector4f( s, 0, 0, 0 ) ).xyz + Translation;
        REQUIRE( AlmostEqual( P.xyz, Expected ) );
    }
}

namespace
{
// Unlike BitsEqual, this accepts any NaN for any other, because which NaN an operation yields is
// not fixed. The sign of a zero still counts.
bool SameBits( float A, float B )
{
    return Bits( A ) == Bits( B ) || ( std::isnan( A ) && std::isnan( B ) );
}

bool SameBits( const CVector3f& A, const CVector3f& B )
{
    return SameBits( A.x, B.x ) && SameBits( A.y, B.y ) && SameBits( A.z, B.z );
}
} // namespace

static_assert( CMatrix4f::Identity()( 3, 3 ) == 1.0f && CMatrix4f::Identity()( 3, 0 ) == 0.0f,
               "the const element access is constexpr" );
static_assert( noexcept( CMatrix4f().CalcTransformedPoint( CVector3f() ) ), "" );

TEST_CASE( "CMatrix4f element access and columns", "[matrix4]" )
{
    // A's rows: ( 2, -1, 0, 3 ), ( 1, 4, -2, 0 ), ( 0, 5, 1, -3 ), ( 7, 0, 2, 1 ).
    const float Rows[16] = { 2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -3, 7, 0, 2, 1 };
    for ( int r = 0; r < 4; ++r )
    {
        for ( int c = 0; c < 4; ++c )
        {
            INFO( "row " << r << ", column " << c );
            CHECK( A( r, c ) == Rows[4 * r + c] );
            CMatrix4f M;
            M( r, c ) = 42.0f;
            CHECK( M.m[4 * c + r] == 42.0f );
            // Fifteen zeros remain, so the write reached one element only.
            CHECK( std::count( std::begin( M.m ), std::end( M.m ), 0.0f ) == 15 );
        }
    }
    CMatrix4f M = A;
    M( 1, 2 ) = 9.0f;
    // ( 1, 2 ) is m[4 * 2 + 1] = m[9], and the access returns a reference to that element.
    REQUIRE( &M( 1, 2 ) == &M.m[9] );
    REQUIRE( M.m[9] == 9.0f );
    // The translation is column 3.
    REQUIRE( M( 0, 3 ) == M.GetTranslation().x );

    for ( int c = 0; c < 4; ++c )
    {
        INFO( "column " << c );
        const CVector4f Column = A.GetColumn( c );
        // Stepping by 4 through the row-major list reads down column c.
        CHECK(
            ( Column.x == Rows[c] && Column.y == Rows[4 + c] && Column.z == Rows[8 + c] && Column.w == Rows[12 + c] ) );
    }
}

TEST_CASE( "CMatrix4f equality is IEEE equality of every element", "[matrix4]" )
{
    REQUIRE( A == A );
    REQUIRE_FALSE( A != A );
    REQUIRE_FALSE( A == B );
    REQUIRE( CMatrix4f() == CMatrix4f() * -1.0f );
    for ( int i = 0; i < 16; ++i )
    {
        INFO( "element " << i );
        CMatrix4f Other = A;
        // One float upwards. A zero element becomes the smallest subnormal, so equality must not
        // allow for any tolerance near zero.
        Other.m[i] = std::nextafter( Other.m[i], 100.0f );
        CHECK_FALSE( A == Other );
        CHECK_FALSE( Other == A );
        CHECK( A != Other );

        CMatrix4f WithNan = A;
        WithNan.m[i] = Nan;
        CHECK_FALSE( WithNan == WithNan );
        CHECK( WithNan != WithNan );

        CMatrix4f WithInf = A;
        WithInf.m[i] = Inf;
        // Equal infinities are equal under ==, although AlmostEqual rejects them.
        CHECK( WithInf == WithInf );
    }
}

TEST_CASE( "Points and directions through a CMatrix4f", "[matrix4]" )
{
    // Scale ( 2, 3, 4 ), then a quarter-turn about z, then the translation ( 10, 20, 30 ).
    const CMatrix4f M = FromRows( { 0, -3, 0, 10, 2, 0, 0, 20, 0, 0, 4, 30, 0, 0, 0, 1 } );
    // ( 1, 1, 1 ) is scaled to ( 2, 3, 4 ), turned to ( -3, 2, 4 ) and moved to ( 7, 22, 34 ). The
    // direction on the next line stops before the move.
    REQUIRE( SameBits( M.CalcTransformedPoint( CVector3f( 1, 1, 1 ) ), CVector3f( 7, 22, 34 ) ) );
    REQUIRE( SameBits( M.CalcTransformedDirection( CVector3f( 1, 1, 1 ) ), CVector3f( -3, 2, 4 ) ) );
    // No division by w: a projective fourth row changes nothing of x, y, z.
    CMatrix4f Projective = M;
    // The point's w is now -1, so a division by it would flip the result to ( -7, -22, -34 ).
    Projective( 3, 2 ) = -1.0f;
    Projective( 3, 3 ) = 0.0f;
    REQUIRE( SameBits( Projective.CalcTransformedPoint( CVector3f( 1, 1, 1 ) ), CVector3f( 7, 22, 34 ) ) );

    // The direction's w = 0 term is added: under a positive translation a -0 sum becomes +0, under
    // a negative one it stays -0, and an infinite translation gives NaN.
    const CVector3f NegativeZero( -0.0f, -0.0f, -0.0f );
    // The first three terms of each sum are -0 and the fourth is 0 * 0 = +0, which makes the sum
    // +0. Leaving out the fourth term would give -0.
    CHECK( SameBits( CMatrix4f::Identity().CalcTransformedDirection( NegativeZero ), CVector3f( 0, 0, 0 ) ) );
    CHECK(
        SameBits( CMatrix4f( CMatrix3f::Identity(), CVector3f( -1, -1, -1 ) ).CalcTransformedDirection( NegativeZero ),
                  NegativeZero ) );
    // Only x meets the infinite translation, as 0 * Inf; y and z stay 1.
    CHECK( SameBits(
        CMatrix4f( CMatrix3f::Identity(), CVector3f( Inf, 0, 0 ) ).CalcTransformedDirection( CVector3f( 1, 1, 1 ) ),
        CVector3f( Nan, 1, 1 ) ) );

    // Exactly the x, y, z of M * ( P, 1 ) and M * ( D, 0 ), for any matrix and vector.
    const float Values[] = { 1.5f, -3.0f, 1e-30f, 3e38f, 0.1f, 7.0f, -0.0f, 0.0f, Inf, Nan };
    CRandom Random( 5u, 0u );
    // For draws from 0 to 1 the index runs from 0 to 9. The factor 9.99 keeps a draw of 1 from
    // reading past the ten values.
    const auto Pick = [&] { return Values[static_cast<int>( Random.NextFloat() * 9.99f )]; };
    for ( int i = 0; i < 5000; ++i )
    {
        CMatrix4f N;
        for ( float& Element : N.m )
        {
            // About half the elements are special values, the rest lie between -4 and 4, so
            // overflow, NaN and signed zeros mix with ordinary rounding.
            Element = Random.NextFloat() < 0.5f ? Pick() : Random.NextFloat() * 8.0f - 4.0f;
        }
        const float x = Pick();
        const float y = Random.NextFloat() * 2.0f - 1.0f;
        const float z = Pick();
        const CVector3f V( x, y, z );
        // Bit equality on such input requires the same terms added in the same order as the full
        // product; a different grouping could round or overflow differently.
        CHECK( SameBits( N.CalcTransformedPoint( V ), ( N * CVector4f( V, 1.0f ) ).xyz ) );
        CHECK( SameBits( N.CalcTransformedDirection( V ), ( N * CVector4f( V, 0.0f ) ).xyz ) );
    }
}

TEST_CASE( "BuildTransform from a quaternion", "[matrix4]" )
{
    struct Case
    {
        const char* Label;
        CVector3f T;
        CQuaternion R;
        CVector3f S;
    };
    // Sine and cosine of 45 degrees: a quaternion holds half the angle, so this pair makes a
    // quarter-turn.
    const float Half = 0.70710677f;
    // The cases include input that is no proper rotation or scale. They ask only that both routes
    // agree, not that the result is a rigid transform.
    const Case Cases[] = {
        { "identity", CVector3f( 0, 0, 0 ), CQuaternion::Identity(), CVector3f( 1, 1, 1 ) },
        { "a quarter-turn about z", CVector3f( 10, 20, 30 ), CQuaternion( 0, 0, Half, Half ), CVector3f( 2, 3, 4 ) },
        { "a half-turn about y", CVector3f( -1, 0, 1 ), CQuaternion( 0, 1, 0, 0 ), CVector3f( 1, 1, 1 ) },
        { "negative and zero scale", CVector3f( 1, 2, 3 ), CQuaternion( 0.5f, 0.5f, 0.5f, 0.5f ),
          CVector3f( -2, 0, -0.0f ) },
        { "not a unit quaternion", CVector3f( 0, 0, 0 ), CQuaternion( 1, 2, 3, 4 ), CVector3f( 1, -1, 1 ) },
        { "NaN in the scale", CVector3f( 0, 0, 0 ), CQuaternion::Identity(), CVector3f( Nan, 1, Inf ) },
    };
    for ( const Case& c : Cases )
    {
        INFO( c.Label );
        // The longer route: quaternion to 3x3, widened to 4x4, then the matrix overload. The
        // quaternion overload must match it to the bit, including the NaN bits of the last case.
        const CMatrix4f Rotation( c.R.CalcRotationMatrix() );
        const CMatrix4f PerAxis = CMatrix4f::BuildTransform( c.T, c.R, c.S );
        CHECK( BitsEqual( PerAxis, CMatrix4f::BuildTransform( c.T, Rotation, c.S ) ) );
        // The scale does not reach column 3, so the translation and the 1 survive even a NaN or
        // infinite scale.
        CHECK( ( PerAxis( 0, 3 ) == c.T.x && PerAxis( 1, 3 ) == c.T.y && PerAxis( 2, 3 ) == c.T.z &&
                 PerAxis( 3, 3 ) == 1.0f ) );
        // Each component is used again as a uniform scale, which takes zero, -0, NaN and infinity
        // through the scalar overload as well.
        for ( const float s : { c.S.x, c.S.y, c.S.z } )
        {
            CHECK(
                BitsEqual( CMatrix4f::BuildTransform( c.T, c.R, s ), CMatrix4f::BuildTransform( c.T, Rotation, s ) ) );
        }
    }
    // Scale, then rotate, then translate: the quarter-turn takes x to y.
    const CMatrix4f M = CMatrix4f::BuildTransform( CVector3f( 10, 20, 30 ), CQuaternion( 0, 0, Half, Half ), 2.0f );
    // ( 1, 0, 0 ) becomes ( 2, 0, 0 ), then about ( 0, 2, 0 ), then ( 10, 22, 30 ). The tolerance
    // covers the rounding of Half.
    REQUIRE( AlmostEqual( M.CalcTransformedPoint( CVector3f( 1, 0, 0 ) ), CVector3f( 10, 22, 30 ) ) );
}
