// A game's own test, as the README shows it: with tesk_core/Print.h included, a failing
// REQUIRE( A == B ) shows both operands. Every assertion here fails on purpose; the CTest
// tests that run it read the operands in its report (tests/library/CMakeLists.txt).
#include <catch2/catch.hpp>

#include <tesk_core/Print.h>

TEST_CASE( "CVector3f operands" )
{
    const CVector3f Velocity( 1.0f, 2.5f, -3.0f );
    REQUIRE( Velocity == CVector3f( 1.0f, 2.5f, -4.0f ) );
}

TEST_CASE( "CVector4f operands" )
{
    const CVector4f Got( 0.1f, -0.0f, 1e10f, 1.0f );
    REQUIRE( Got != CVector4f( 0.1f, 0.0f, 1e10f, 1.0f ) );
}

TEST_CASE( "CMatrix3f operands" )
{
    // A shear: row 0 is ( 1, 0, 2 ), stored in m[0], m[3], m[6].
    CMatrix3f Shear = CMatrix3f::Identity();
    Shear( 0, 2 ) = 2.0f;
    REQUIRE( CMatrix3f::Identity() == Shear );
}

TEST_CASE( "CMatrix4f operands" )
{
    const CMatrix4f Moved( CMatrix3f::Identity(), CVector3f( 5.0f, 0.0f, 0.0f ) );
    REQUIRE( Moved == CMatrix4f::Identity() );
}

TEST_CASE( "CQuaternion captured" )
{
    const CQuaternion Turn( 0.0f, 0.0f, 0.70710677f, 0.70710677f );
    CAPTURE( Turn );
    REQUIRE( AlmostEqual( Turn.vec4, CQuaternion::Identity().vec4 ) );
}

TEST_CASE( "CQuaternion operands" )
{
    const CQuaternion Turn( 0.0f, 0.0f, 0.70710677f, 0.70710677f );
    REQUIRE( Turn == CQuaternion::Identity() );
}
