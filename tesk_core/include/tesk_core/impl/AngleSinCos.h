// The sine and cosine that FromAxisAngle (quaternion and 3x3) and the sampler's hemisphere draw
// take: the C runtime's sinf and cosf by default, or, where the library is built with the
// CMake option TESK_PORTABLE_TRIG (which then defines TESK_PORTABLE_TRIG=1 for every unit that
// uses it, through its CMake target and its pkg-config flags), the correctly rounded
// tesk::SinCos, whose bits are the same on every platform.
//
// Every unit of a program must make the same choice, or the inline functions of the headers
// would differ between units. A unit that includes this header therefore refers to a symbol
// that only a library built with the same choice defines: linking units and a library that
// disagree fails with "undefined reference to tesk_core_built_with_TESK_PORTABLE_TRIG_..."
// (the ending names the choice the unit made); with cl and clang-cl the linker's /FAILIFMISMATCH
// check on "TESK_PORTABLE_TRIG" says the same.
#pragma once

#include <cmath>

#if defined( TESK_PORTABLE_TRIG ) && TESK_PORTABLE_TRIG
#include "tesk_core/Trig.h"
#define TESK_PORTABLE_TRIG_CHOICE 1
#else
#define TESK_PORTABLE_TRIG_CHOICE 0
#endif

#if defined( _MSC_VER )
#if TESK_PORTABLE_TRIG_CHOICE
#pragma detect_mismatch( "TESK_PORTABLE_TRIG", "1" )
#else
#pragma detect_mismatch( "TESK_PORTABLE_TRIG", "0" )
#endif
#elif defined( __GNUC__ )
// An inline variable kept in every object file that includes this (used), so that its reference
// reaches the linker; the name differs with the choice, so units of both choices keep both.
#if TESK_PORTABLE_TRIG_CHOICE
extern "C" const int tesk_core_built_with_TESK_PORTABLE_TRIG_ON;
namespace tesk::impl
{
__attribute__( ( used ) ) inline const int* const PortableTrigOnLinkCheck = &tesk_core_built_with_TESK_PORTABLE_TRIG_ON;
} // namespace tesk::impl
#else
extern "C" const int tesk_core_built_with_TESK_PORTABLE_TRIG_OFF;
namespace tesk::impl
{
__attribute__( ( used ) ) inline const int* const PortableTrigOffLinkCheck =
    &tesk_core_built_with_TESK_PORTABLE_TRIG_OFF;
} // namespace tesk::impl
#endif
#endif

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk::impl
{

inline void AngleSinCos( float Angle, float& S, float& C ) noexcept
{
#if TESK_PORTABLE_TRIG_CHOICE
    tesk::SinCos( Angle, S, C );
#else
    S = std::sin( Angle );
    C = std::cos( Angle );
#endif
}

} // namespace tesk::impl

#include "tesk_core/impl/StrictFloatEnd.h"
