// Fixed-width integer names used across the core library.
#pragma once

#include <cstdint>

using int32 = std::int32_t;
