// In the unity unit of a target without TESK_NO_GLOBAL_NAMES: our names global, as by default.
#include <tesk_core/Matrix4f.h>
#include <tesk_core/String.h>
#include <tesk_core/Types.h>
#include <tesk_core/Vector.h>

bool OursWork()
{
    CMatrix4f Translate = CMatrix4f::Identity();
    Translate.m[12] = 3.0f;
    const int32 Size = ( CString( "tesk" ) + "_core" ).GetSize();
    return AlmostEqual( CalcInverse( Translate ).GetTranslation(), CVector3f( -3.0f, 0.0f, 0.0f ) ) && Size == 9;
}
