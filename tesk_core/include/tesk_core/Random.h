// CRandom: a stateless hash sampler. Every draw hashes (Position, Seed) and then counts
// Position up by one, wrapping at 2^32, so a sequence is reproduced from its starting Position.
#pragma once

#include "tesk_core/Types.h"
#include "tesk_core/Vector.h"
#include "tesk_core/impl/AngleSinCos.h"

#include <cmath>
#include <cstdint>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk
{
// 2*pi rounded to a float (bits 0x40C90FDB, just above 2*pi): the scale from a NextFloat() to
// an angle in radians.
constexpr float TwoPi = 0x1.921fb6p+2f;

class CRandom
{
public:
    std::uint32_t Position;
    std::uint32_t Seed;

    // Position from the low 32 bits of the high-resolution performance counter; Seed 0.
    CRandom() noexcept : Position( static_cast<std::uint32_t>( ReadPerformanceCounter() ) ), Seed( 0 ) {}
    constexpr CRandom( std::uint32_t StartPosition, std::uint32_t StartSeed ) noexcept
        : Position( StartPosition ), Seed( StartSeed )
    {
    }

    static constexpr std::uint32_t Hash( std::uint32_t AtPosition, std::uint32_t WithSeed ) noexcept
    {
        std::uint32_t v = WithSeed - AtPosition * 0x4AD685B3u;
        v = ( v ^ ( v >> 8 ) ) + 0x68E31DA4u;
        v = ( v ^ ( v << 8 ) ) * 0x1B56C4E9u;
        v = ( v ^ ( v >> 8 ) ) * 0x92D68CA2u;
        return v ^ ( v >> 8 );
    }

    // A float in [0, 1], both ends included: the low 31 bits of a hash, rounded to a float
    // and scaled by 2^-31. Every value from 2^31 - 64 up rounds to exactly 1.0.
    float NextFloat() noexcept
    {
        const std::uint32_t n = Hash( Position, Seed ) & 0x7FFFFFFFu;
        ++Position;
        return static_cast<float>( static_cast<int32>( n ) ) * 0x1p-31f;
    }

    // A unit vector with z >= 0, cosine-weighted about +z (z = sqrt of a uniform draw).
    // Uses two positions.
    CVector3f NextHemisphereVector() noexcept
    {
        const float e = NextFloat();
        const float Phi = NextFloat() * tesk::TwoPi;
        const float r = tesk::FloatSqrt( 1.0f - e );
        float s;
        float c;
        tesk::impl::AngleSinCos( Phi, s, c );
        return CVector3f( s * r, c * r, tesk::FloatSqrt( e ) );
    }

    // The operating system's monotonic high-resolution tick count.
    static std::uint64_t ReadPerformanceCounter() noexcept;
};

} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::CRandom;
#endif

#include "tesk_core/impl/StrictFloatEnd.h"
