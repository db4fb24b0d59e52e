/*
 * Randomised and fixed-case checks of quaternion and matrix rotations, 4x4 inverses and
 * scale-rotation-translation composition. The cases compute one result by two or more routes, or
 * apply an operation and undo it, and require the outcomes to agree within AlmostEqual's
 * tolerance. Inputs come from a CRandom local to each test case, so the order of draws inside a
 * loop determines which values a given iteration sees. No state passes from one test case to
 * another.
 */
#include <catch2/catch.hpp>

#include <tesk_core/Matrix3f.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>
#include <tesk_core/Vector.h>

// Passes per random loop, not per test case: FromTwoVectors alone runs three such loops. REQUIRE
// ends the test case at its first failure, so later iterations and loops are then not reached.
static const int Iterations = 120000;

TEST_CASE( "CQuaternion::FromTwoVectors", "[matrix]" )
{
    CRandom Random;

    // Opposite directions along the axes: the half-turn branch, with either choice of axis.
    const CVector3f Axes[3] = { CVector3f( 1.0f, 0.0f, 0.0f ), CVector3f( 0.0f, 1.0f, 0.0f ), CVector3f( 0.0f, 0.0f, 1.0f ) };
    for( const CVector3f& Axis : Axes )
    {
        const CVector3f V1 = Axis;
        const CVector3f V2 = -V1;
        // For V1 and -V1 the cross product is zero and gives no rotation axis. Any axis
        // perpendicular to V1 is a right answer, so the checks look only at where V1 lands and
        // never at Q itself.
        const CQuaternion Q = CQuaternion::FromTwoVectors( V1, V2 );
        const CVector3f QV = Q.CalcRotatedVector( V1 );
        // Going through the matrix as well checks the conversion from Q, not just the quaternion's
        // own rotation.
        const CMatrix3f R = Q.CalcRotationMatrix();
        const CVector3f RV = R * V1;
        REQUIRE( AlmostEqual( QV, V2 ) );
        REQUIRE( AlmostEqual( RV, V2 ) );
    }

    // Random opposite directions.
    for( int i = 0; i < Iterations; ++i )
    {
        const CVector3f V1 = Random.NextHemisphereVector();
        const CVector3f V2 = -V1;
        const CQuaternion Q = CQuaternion::FromTwoVectors( V1, V2 );
        const CVector3f QV = Q.CalcRotatedVector( V1 );
        const CMatrix3f R = Q.CalcRotationMatrix();
        const CVector3f RV = R * V1;
        REQUIRE( AlmostEqual( QV, V2 ) );
        REQUIRE( AlmostEqual( RV, V2 ) );
    }

    // Equal directions.
    for( int i = 0; i < Iterations; ++i )
    {
        const CVector3f V1 = Random.NextHemisphereVector();
        const CQuaternion Q = CQuaternion::FromTwoVectors( V1, V1 );
        // Q and -Q turn vectors identically, but this compares components, so the result has to be
        // near the identity itself and not its negative.
        REQUIRE( AlmostEqual( Q.vec4, CQuaternion::Identity().vec4 ) );
        REQUIRE( AlmostEqual( Q.CalcRotatedVector( V1 ), V1 ) );
        REQUIRE( AlmostEqual( Q.CalcRotationMatrix(), CMatrix3f::Identity() ) );
    }

    // Unrelated directions.
    for( int i = 0; i < Iterations; ++i )
    {
        const CVector3f V1 = Random.NextHemisphereVector();
        const CVector3f V2 = Random.NextHemisphereVector();
        const CQuaternion Q = CQuaternion::FromTwoVectors( V1, V2 );
        const CVector3f QV = Q.CalcRotatedVector( V1 );
        const CMatrix3f R = Q.CalcRotationMatrix();
        const CVector3f RV = R * V1;
        // The way back is tested twice: by the quaternion's inverse and by the transpose, which is
        // the inverse of a rotation matrix.
        const CQuaternion QI = Q.CalcInverse();
        const CVector3f QIV = QI.CalcRotatedVector( V2 );
        const CMatrix3f RT = R.CalcTranspose();
        const CVector3f RTV = RT * V2;
        REQUIRE( AlmostEqual( QV, V2 ) );
        REQUIRE( AlmostEqual( RV, V2 ) );
        REQUIRE( AlmostEqual( QIV, V1 ) );
        REQUIRE( AlmostEqual( RTV, V1 ) );
    }
}

TEST_CASE( "Rotation matrices 1", "[matrix]" )
{
    CRandom Random;
    const float Tolerance = tesk::AlmostEqualTolerance;

    for( int i = 0; i < Iterations; ++i )
    {
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CVector3f Axis = Random.NextHemisphereVector();
        const CVector3f V = Random.NextHemisphereVector();

        const CQuaternion Q = CQuaternion::FromAxisAngle( Axis, Angle );
        const CQuaternion QI = Q.CalcInverse();
        const CQuaternion QQI = Q * QI;
        const CQuaternion QIQ = QI * Q;

        // Built from the axis and angle directly, without Q, so comparing R with Q below
        // cross-checks two separate constructions.
        const CMatrix3f R = CMatrix3f::FromAxisAngle( Axis, Angle );
        const CMatrix3f RT = R.CalcTranspose();
        const CMatrix3f RQ = Q.CalcRotationMatrix();
        const CMatrix3f RQI = QI.CalcRotationMatrix();

        const CVector3f RV = R * V;
        const CVector3f QV = Q.CalcRotatedVector( V );
        const CVector3f RQV = RQ * V;

        REQUIRE( AlmostEqual( QQI.vec4, QIQ.vec4 ) );
        REQUIRE( AlmostEqual( QQI.vec4, CQuaternion::Identity().vec4 ) );
        REQUIRE( AlmostEqual( RV, QV ) );
        REQUIRE( AlmostEqual( RV, RQV ) );
        REQUIRE( AlmostEqual( CMatrix3f::Identity(), R * RT ) );
        REQUIRE( AlmostEqual( CMatrix3f::Identity(), RT * R ) );
        // Mixes the two constructions: if the matrix and the quaternion turned in opposite senses,
        // the product would be a rotation by twice the angle instead of the identity.
        REQUIRE( AlmostEqual( CMatrix3f::Identity(), R * RQI ) );

        // R * RT being the identity also holds for a reflection, whose determinant is -1.
        // Requiring +1 rules that out.
        const float Det1 = CalcDeterminant( CMatrix4f( R ) );
        const float Det2 = CalcDeterminant( CMatrix4f( RT ) );
        const float Det3 = CalcDeterminant( CMatrix4f( RQI ) );
        REQUIRE( AlmostEqual( 1.0f, Det1, Tolerance ) );
        REQUIRE( AlmostEqual( 1.0f, Det2, Tolerance ) );
        REQUIRE( AlmostEqual( 1.0f, Det3, Tolerance ) );
    }
}

// The name's multiplication sign is the single byte 0xD7 (Windows-1252), not UTF-8.
TEST_CASE( "4\xD7" "4 Inverse", "[matrix]" )
{
    CRandom Random;

    // Singular.
    {
        // Relies on a default-constructed matrix having no inverse. Inverse is not read, since the
        // call has to report failure.
        CMatrix4f M;
        CMatrix4f Inverse;
        REQUIRE( !CalcInverseWithCheck( M, Inverse ) );
    }

    // A translation.
    const CVector3f Pos( 1.0f, 25.0f, -2.0f );
    {
        const CMatrix4f M( CMatrix3f::Identity(), Pos );
        const CMatrix4f MI = CalcInverse( M );
        REQUIRE( AlmostEqual( -Pos, MI.GetTranslation() ) );
        REQUIRE( AlmostEqual( CMatrix4f::Identity(), M * MI ) );
    }

    // Rotations.
    for( int i = 0; i < Iterations; ++i )
    {
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CVector3f Axis = Random.NextHemisphereVector();
        const CMatrix4f M( CMatrix3f::FromAxisAngle( Axis, Angle ) );
        const CMatrix4f MI = CalcInverse( M );
        // Transpose equals inverse only for a pure rotation, so the loop with a translation below
        // leaves this comparison out.
        const CMatrix4f MT = M.CalcTranspose();
        REQUIRE( AlmostEqual( MI, MT ) );
        // The product is evaluated left to right, so MI * M is formed first and then applied. The
        // w of 1 makes any leftover translation show up in xyz.
        REQUIRE( AlmostEqual( Pos, (MI * M * CVector4f( Pos, 1.0f )).xyz ) );
    }

    // Rotations with a translation.
    for( int i = 0; i < Iterations; ++i )
    {
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CVector3f Axis = Random.NextHemisphereVector();
        const CMatrix4f M( CMatrix3f::FromAxisAngle( Axis, Angle ), CVector3f( -5.0f, 0.0f, 7.0f ) );
        const CMatrix4f MI = CalcInverse( M );
        REQUIRE( AlmostEqual( Pos, (MI * M * CVector4f( Pos, 1.0f )).xyz ) );
    }
}

// (d * u) * 100 - 50 per component, from a direction d and then a factor u.
static CVector3f NextBoxVector( CRandom& Random )
{
    // Two statements fix the order of the draws; as arguments of one call their order would be
    // unspecified.
    const CVector3f d = Random.NextHemisphereVector();
    const float u = Random.NextFloat();
    // With d.x = 0.6 and u = 0.5 this gives 0.3 * 100 - 50 = -20; with d.x = -0.6 it gives -80.
    // Used as scales, such values also cover mirroring.
    return CVector3f( ( d.x * u ) * 100.0f - 50.0f, ( d.y * u ) * 100.0f - 50.0f, ( d.z * u ) * 100.0f - 50.0f );
}

TEST_CASE( "TRS matrices", "[matrix]" )
{
    CRandom Random;

    for( int i = 0; i < Iterations; ++i )
    {
        const CVector3f T = NextBoxVector( Random );
        const CMatrix4f Translate( CMatrix3f::Identity(), T );
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CVector3f Axis = Random.NextHemisphereVector();
        const CMatrix4f R( CMatrix3f::FromAxisAngle( Axis, Angle ) );
        const CVector3f S = NextBoxVector( Random );
        // Only the diagonal is written below, so the other elements must already be zero from the
        // default constructor. Indices 0, 5, 10 and 15 are the diagonal in row-major and
        // column-major storage alike.
        CMatrix4f Scale;
        Scale.m[0] = S.x;
        Scale.m[5] = S.y;
        Scale.m[10] = S.z;
        Scale.m[15] = 1.0f;
        // The call with plain vectors must match the one given full translation and scale
        // matrices.
        REQUIRE( AlmostEqual( CMatrix4f::BuildTransform( T, R, S ), CMatrix4f::BuildTransform( Translate, R, Scale ) ) );
    }
}

TEST_CASE( "TRS matrices - uniform scaling", "[matrix]" )
{
    CRandom Random;

    for( int i = 0; i < Iterations; ++i )
    {
        const CVector3f T = NextBoxVector( Random );
        const CMatrix4f Translate( CMatrix3f::Identity(), T );
        const float Angle = Random.NextFloat() * tesk::TwoPi;
        const CVector3f Axis = Random.NextHemisphereVector();
        const CMatrix4f R( CMatrix3f::FromAxisAngle( Axis, Angle ) );
        // One factor for all three axes, possibly negative: a draw of 0.25 gives -25.
        const float S = Random.NextFloat() * 100.0f - 50.0f;
        CMatrix4f Scale;
        Scale.m[0] = S;
        Scale.m[5] = S;
        Scale.m[10] = S;
        Scale.m[15] = 1.0f;
        // Here the scale is passed as a single float, which must act like a matrix with S in its
        // first three diagonal places.
        REQUIRE( AlmostEqual( CMatrix4f::BuildTransform( T, R, S ), CMatrix4f::BuildTransform( Translate, R, Scale ) ) );
    }
}
