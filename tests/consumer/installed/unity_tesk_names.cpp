// In the unity unit before the unit with names of its own: it includes our headers first, built
// with TESK_NO_GLOBAL_NAMES for the whole target, and names ours as tesk:: names.
#include <tesk_core/Matrix4f.h>
#include <tesk_core/String.h>
#include <tesk_core/Types.h>
#include <tesk_core/Vector.h>

bool OursWork()
{
    tesk::CMatrix4f Translate = tesk::CMatrix4f::Identity();
    Translate.m[12] = 3.0f;
    const tesk::int32 Size = ( tesk::CString( "tesk" ) + "_core" ).GetSize();
    return tesk::AlmostEqual( tesk::CalcInverse( Translate ).GetTranslation(), tesk::CVector3f( -3.0f, 0.0f, 0.0f ) ) &&
           Size == 9;
}
