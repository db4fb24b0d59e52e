// Bit-level views of floats for exact comparisons (sign of zero, NaN payloads).
#pragma once

#include <tesk_core/Types.h>

#include <cstring>

inline uint32 Bits( float Value )
{
    uint32 Result;
    std::memcpy( &Result, &Value, sizeof Result );
    return Result;
}

inline float FromBits( uint32 Value )
{
    float Result;
    std::memcpy( &Result, &Value, sizeof Result );
    return Result;
}
