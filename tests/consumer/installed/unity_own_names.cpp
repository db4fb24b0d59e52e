// Global names of its own that are also ours, in a unity build: an engine's basic types before
// our headers, a CString of its own (MFC's, ATL's) after them. Built with TESK_NO_GLOBAL_NAMES for
// the whole target, or with its own definition below and outside the unity unit
// (SKIP_UNITY_BUILD_INCLUSION): the README's two ways.
#include <type_traits>

typedef long int32;

#if !defined( TESK_NO_GLOBAL_NAMES )
#define TESK_NO_GLOBAL_NAMES
#endif
#include <tesk_core/Matrix4f.h>
#include <tesk_core/String.h>
#include <tesk_core/Types.h>
#include <tesk_core/Vector.h>

#include <cstring>

#include "own_types.h"

bool OwnNamesWork()
{
    const CString Own( "own" );
    const CVector3f OwnVector = { 1.0, 2.0, 3.0 };
    const tesk::CString Ours( "ours" );
    return std::is_same<int32, long>::value && std::strcmp( Own.GetText(), "own" ) == 0 &&
           OwnVector.x + OwnVector.y + OwnVector.z == 6.0 && Ours.GetSize() == 4 && sizeof( tesk::int32 ) == 4;
}
