// A unit with global names of its own that are also ours, as a Windows unit that includes MFC's
// or ATL's CString has: built with TESK_NO_GLOBAL_NAMES it keeps its own and reaches ours
// through namespace tesk. An engine's own basic types come before our headers.
typedef long int32;

#include <tesk_core/Matrix3f.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Print.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>
#include <tesk_core/String.h>
#include <tesk_core/Types.h>
#include <tesk_core/Vector.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <type_traits>

#include "own_types.h"

bool AlmostEqual( double A, double B )
{
    return A - B < 0.5 && B - A < 0.5;
}

int main()
{
    const CString Own( "own" );
    const CVector3f OwnVector = { 1.0, 2.0, 3.0 };
    const bool OwnOk = std::strcmp( Own.GetText(), "own" ) == 0 &&
                       AlmostEqual( OwnVector.x + OwnVector.y + OwnVector.z, 6.25 ) && std::is_same<int32, long>::value;

    const tesk::CVector3f Offset( 1.0f, 25.0f, -2.0f );
    tesk::CMatrix4f Translate = tesk::CMatrix4f::Identity();
    Translate.m[12] = Offset.x;
    Translate.m[13] = Offset.y;
    Translate.m[14] = Offset.z;
    const tesk::CQuaternion Turn =
        tesk::CQuaternion::FromTwoVectors( tesk::CVector3f( 1.0f, 0.0f, 0.0f ), tesk::CVector3f( 0.0f, 1.0f, 0.0f ) );
    const bool OursOk = tesk::AlmostEqual( -Offset, tesk::CalcInverse( Translate ).GetTranslation() ) &&
                        tesk::AlmostEqual( Turn.CalcRotatedVector( tesk::CVector3f( 2.0f, 0.0f, 0.0f ) ),
                                           tesk::CVector3f( 0.0f, 2.0f, 0.0f ) ) &&
                        tesk::CString( "tesk" ) + "_core" == tesk::CString( "tesk_core" ) && sizeof( tesk::int32 ) == 4;
    // Our operators and text through the arguments' namespace.
    std::ostringstream Printed;
    Printed << ( Offset * 2.0f ) / 2.0f;
    const bool EverydayOk = ( Offset * 2.0f ) / 2.0f == Offset && tesk::Lerp( Offset, -Offset, 0.5f ) != Offset &&
                            Printed.str() == "(1, 25, -2)";
    std::cout << tesk::CString( "names: " ) + ( OwnOk && OursOk && EverydayOk ? "both" : "mixed up" ) << '\n';
    return OwnOk && OursOk && EverydayOk ? 0 : 1;
}
