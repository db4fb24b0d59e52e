// The sine and cosine that FromAxisAngle (quaternion and 3x3) and the sampler's hemisphere draw
// take: the C runtime's sinf and cosf by default, or, where the library is built with the
// CMake option TESK_PORTABLE_TRIG (which then defines TESK_PORTABLE_TRIG=1 for every unit that
// uses it, through its CMake target and its pkg-config flags), the correctly rounded
// tesk::SinCos, whose bits are the same on every platform.
//
// TESK_PORTABLE_TRIG is undefined, 0 or 1; any other definition stops the unit (a command line's
// -DTESK_PORTABLE_TRIG=ON, CMake's spelling, would otherwise read as 0 in #if).
//
// Every unit of a program must make the same choice, or the inline functions of the headers
// would differ between units. A unit that includes this header therefore refers to a symbol
// that only a library built with the same choice defines, named for the fix: linking units and
// a library that disagree fails with "undefined reference to
// tesk_core_library_built_without_TESK_PORTABLE_TRIG_so_rebuild_it_with_the_option_or_drop_the_definition"
// (or ..._built_with_TESK_PORTABLE_TRIG_so_...); with cl and clang-cl the linker's
// /FAILIFMISMATCH check on "TESK_PORTABLE_TRIG_of_tesk_core_and_every_unit_must_agree".
#pragma once

#include <cmath>

#if defined( TESK_PORTABLE_TRIG )
// The definition pasted onto a prefix: 0 and 1 name the macros of the two choices, the usual
// wrong spellings one of their own (so that a unit built with -Wundef gets the #error alone),
// anything else none (0 in #if).
#define TESK_IMPL_PORTABLE_TRIG_IS_0 1
#define TESK_IMPL_PORTABLE_TRIG_IS_1 2
#define TESK_IMPL_PORTABLE_TRIG_IS_ 3
#define TESK_IMPL_PORTABLE_TRIG_IS_ON 3
#define TESK_IMPL_PORTABLE_TRIG_IS_OFF 3
#define TESK_IMPL_PORTABLE_TRIG_IS_TRUE 3
#define TESK_IMPL_PORTABLE_TRIG_IS_FALSE 3
#define TESK_IMPL_PORTABLE_TRIG_IS_true 3
#define TESK_IMPL_PORTABLE_TRIG_IS_false 3
#define TESK_IMPL_PORTABLE_TRIG_IS_YES 3
#define TESK_IMPL_PORTABLE_TRIG_IS_NO 3
#define TESK_IMPL_PORTABLE_TRIG_PASTE( Value ) TESK_IMPL_PORTABLE_TRIG_IS_##Value
#define TESK_IMPL_PORTABLE_TRIG_KIND( Value ) TESK_IMPL_PORTABLE_TRIG_PASTE( Value )
#if TESK_IMPL_PORTABLE_TRIG_KIND( TESK_PORTABLE_TRIG ) == 2
#define TESK_PORTABLE_TRIG_CHOICE 1
#elif TESK_IMPL_PORTABLE_TRIG_KIND( TESK_PORTABLE_TRIG ) == 1
#define TESK_PORTABLE_TRIG_CHOICE 0
#else
#error "tesk_core: TESK_PORTABLE_TRIG must be 1 or 0, or undefined (0): not ON, OFF or empty"
#endif
#else
#define TESK_PORTABLE_TRIG_CHOICE 0
#endif

#if TESK_PORTABLE_TRIG_CHOICE
#include "tesk_core/Trig.h"
#endif

#if defined( _MSC_VER )
#if TESK_PORTABLE_TRIG_CHOICE
#pragma detect_mismatch( "TESK_PORTABLE_TRIG_of_tesk_core_and_every_unit_must_agree", "1" )
#else
#pragma detect_mismatch( "TESK_PORTABLE_TRIG_of_tesk_core_and_every_unit_must_agree", "0" )
#endif
#elif defined( __GNUC__ )
// An inline variable kept in every object file that includes this (used), so that its reference
// reaches the linker; the name differs with the choice, so units of both choices keep both.
#if TESK_PORTABLE_TRIG_CHOICE
extern "C" const int
    tesk_core_library_built_without_TESK_PORTABLE_TRIG_so_rebuild_it_with_the_option_or_drop_the_definition;
namespace tesk::impl
{
__attribute__( ( used ) ) inline const int* const PortableTrigOnLinkCheck =
    &tesk_core_library_built_without_TESK_PORTABLE_TRIG_so_rebuild_it_with_the_option_or_drop_the_definition;
} // namespace tesk::impl
#else
extern "C" const int
    tesk_core_library_built_with_TESK_PORTABLE_TRIG_so_compile_every_unit_with_TESK_PORTABLE_TRIG_1_or_rebuild_it_without;
namespace tesk::impl
{
__attribute__( ( used ) ) inline const int* const PortableTrigOffLinkCheck =
    &tesk_core_library_built_with_TESK_PORTABLE_TRIG_so_compile_every_unit_with_TESK_PORTABLE_TRIG_1_or_rebuild_it_without;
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
