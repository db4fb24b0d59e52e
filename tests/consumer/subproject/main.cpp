// A game's first use of tesk_core: undoing a translation must move back by the same offset.
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Vector.h>

#include <cstdio>

int main()
{
    const CVector3f Offset( 3.0f, -7.5f, 12.25f );
    CMatrix4f Translate = CMatrix4f::Identity();
    Translate.m[12] = Offset.x;
    Translate.m[13] = Offset.y;
    Translate.m[14] = Offset.z;

    const CVector3f Back = CalcInverse( Translate ).GetTranslation();
    const bool Ok = AlmostEqual( Back, -Offset );
    std::printf( "game: inverse translation (%g, %g, %g) %s\n", Back.x, Back.y, Back.z, Ok ? "ok" : "WRONG" );
    return Ok ? 0 : 1;
}
