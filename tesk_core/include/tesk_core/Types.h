// Fixed-width integer names used across the core library.
#pragma once

#include "tesk_core/impl/Language.h"

#include <cstdint>

namespace tesk
{
using int32 = std::int32_t;
} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::int32;
#endif
