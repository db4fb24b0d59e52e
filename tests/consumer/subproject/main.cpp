// A game's first use of tesk_core: undoing a translation must move back by the same offset.
// "game --null-text" makes a CString of a null pointer, whose failure the check looks at.
#include <tesk_core/Matrix4f.h>
#include <tesk_core/String.h>
#include <tesk_core/Vector.h>

#include <cstdio>
#include <cstring>

int main( int argc, char** argv )
{
    if ( argc > 1 && std::strcmp( argv[1], "--null-text" ) == 0 )
    {
        const char* Null = nullptr;
        const CString Text( Null );
        std::printf( "game: a null text gave %d bytes\n", Text.GetSize() );
        return 0;
    }

    const CVector3f Offset( 3.0f, -7.5f, 12.25f );
    CMatrix4f Translate = CMatrix4f::Identity();
    Translate.m[12] = Offset.x;
    Translate.m[13] = Offset.y;
    Translate.m[14] = Offset.z;

    // The product, the scalar product and the inverse: each an out-of-line call of the library.
    const CVector3f Back = CalcInverse( Translate ).GetTranslation();
    const CVector3f Twice = ( Translate * Translate ).GetTranslation();
    const CVector3f Half = ( Translate * 0.5f ).GetTranslation();
    const bool Ok =
        AlmostEqual( Back, -Offset ) && AlmostEqual( Twice, Offset + Offset ) && AlmostEqual( Half, Offset * 0.5f );
    std::printf( "game: inverse translation (%g, %g, %g) %s\n", Back.x, Back.y, Back.z, Ok ? "ok" : "WRONG" );
    return Ok ? 0 : 1;
}
