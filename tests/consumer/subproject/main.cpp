// A game's first use of tesk_core: undoing a translation must move back by the same offset.
// "game --null-text" makes a CString of a null pointer, whose failure the check looks at.
#include <tesk_core/Matrix4f.h>
#include <tesk_core/String.h>
#include <tesk_core/Trig.h>
#include <tesk_core/Vector.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

std::uint32_t Bits( float Value )
{
    std::uint32_t Word;
    std::memcpy( &Word, &Value, sizeof Word );
    return Word;
}

// The sine and cosine on each of their paths (below 2^9, below 2^20, above), with the game's own
// options reaching the library's sources (-masm=intel among them): MPFR's correctly rounded bits.
bool TrigOk()
{
    float S;
    float C;
    tesk::SinCos( 2.0f, S, C );
    return Bits( tesk::Sin( 0.5f ) ) == 0x3EF57744u && Bits( tesk::Cos( 0.5f ) ) == 0x3F60A940u &&
           Bits( tesk::Cos( 300000.0f ) ) == 0xBF7E874Fu && Bits( tesk::Sin( 1e10f ) ) == 0xBEF99A64u &&
           Bits( S ) == 0x3F68C7B7u && Bits( C ) == 0xBED51133u;
}

} // namespace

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
    const bool Trig = TrigOk();
    std::printf( "game: sine and cosine %s\n", Trig ? "ok" : "WRONG" );
    return Ok && Trig ? 0 : 1;
}
