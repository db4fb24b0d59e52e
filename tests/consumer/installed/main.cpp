// Uses each part of the installed library once and checks what it gets.
#include <tesk_core/Batch.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Print.h>
#include <tesk_core/Random.h>
#include <tesk_core/String.h>
#include <tesk_core/Vector.h>

#include <cstdio>
#include <iostream>
#include <sstream>

int main()
{
    const CVector3f Offset( 1.0f, 25.0f, -2.0f );
    CMatrix4f Translate = CMatrix4f::Identity();
    Translate.m[12] = Offset.x;
    Translate.m[13] = Offset.y;
    Translate.m[14] = Offset.z;
    const bool InverseOk = AlmostEqual( -Offset, CalcInverse( Translate ).GetTranslation() );

    // The batch forms, as a game's loops over whole arrays call them.
    const CMatrix4f Pair[2] = { Translate, CalcInverse( Translate ) };
    CMatrix4f Products[2];
    tesk::Multiply( Pair, Pair + 1, Products, 1 );
    tesk::Invert( Pair, Products + 1, 1 );
    const bool BatchOk =
        AlmostEqual( Products[0], CMatrix4f::Identity() ) && AlmostEqual( Products[1].GetTranslation(), -Offset );

    CRandom Random;
    const float Draw = Random.NextFloat();
    const bool DrawOk = Draw >= 0.0f && Draw <= 1.0f;

    // The everyday operations, and their text from the library.
    const CVector3f Moved = Translate.CalcTransformedPoint( CVector3f( 0.0f, 0.0f, 0.0f ) );
    std::ostringstream Printed;
    Printed << Moved << ' ' << CMatrix3f::Identity();
    const bool EverydayOk = Moved == Offset && ( Moved - Offset ).CalcLength() == 0.0f &&
                            Printed.str() == "(1, 25, -2) ((1, 0, 0), (0, 1, 0), (0, 0, 1))";

    CString Text( "tesk" );
    Text += "_core";
    const bool Ok = InverseOk && BatchOk && DrawOk && EverydayOk && Text.GetSize() == 9;
    std::cout << Text << ( Ok ? " works" : " is broken" ) << '\n';
    return Ok ? 0 : 1;
}
