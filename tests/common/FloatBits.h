// Bit-level views of floats for exact comparisons (sign of zero, NaN payloads).
#pragma once

#include <tesk_core/Types.h>

#include <cstring>

inline std::uint32_t Bits( float Value )
{
    std::uint32_t Result;
    std::memcpy( &Result, &Value, sizeof Result );
    return Result;
}

inline float FromBits( std::uint32_t Value )
{
    float Result;
    std::memcpy( &Result, &Value, sizeof Result );
    return Result;
}
