// Shared by the headers of tesk_core: the kernels' instruction set, forced inlining, and float
// comparisons decided on the bits.
#pragma once

#include <cstdint>
#include <cstring>

// The kernels of the instruction set the unit is built for (impl/Kernels.h): SSE2 on x86-64,
// NEON on ARM64, the scalar forms elsewhere.
#if defined( __x86_64__ ) || defined( _M_X64 ) || defined( __SSE2__ )
#define TESK_KERNELS_SSE2 1
#elif defined( __aarch64__ ) || defined( _M_ARM64 )
#define TESK_KERNELS_NEON 1
#else
#define TESK_KERNELS_SCALAR 1
#endif

// For the kernels behind out-of-line operations: a compiler that left them as calls would also
// keep the zero fill of the result that the inlined stores make dead.
#if defined( _MSC_VER ) && !defined( __clang__ )
#define TESK_FORCE_INLINE __forceinline
#else
#define TESK_FORCE_INLINE inline __attribute__( ( always_inline ) )
#endif

namespace tesk
{

inline std::uint32_t FloatBits( float Value ) noexcept
{
    std::uint32_t Word;
    std::memcpy( &Word, &Value, sizeof Word );
    return Word;
}

// The comparisons that decide on NaNs, on the bits of the floats: a unit built with
// -ffinite-math-only (or -ffast-math) would otherwise fold them as if no NaN could occur, also
// in the inline code of these headers.

// |D| <= T. False when D or T is a NaN.
inline bool LessEqualAbs( float D, float T ) noexcept
{
    const std::uint32_t AbsD = FloatBits( D ) & 0x7FFFFFFFu;
    const std::uint32_t BitsT = FloatBits( T );
    if ( BitsT & 0x80000000u )
    {
        // T <= -0: only |D| = 0 against T = -0.
        return AbsD == 0 && BitsT == 0x80000000u;
    }
    return BitsT <= 0x7F800000u && AbsD <= BitsT;
}

// A > B. False when either is a NaN; -0 and +0 are equal.
inline bool Greater( float A, float B ) noexcept
{
    const std::uint32_t BitsA = FloatBits( A );
    const std::uint32_t BitsB = FloatBits( B );
    if ( ( BitsA & 0x7FFFFFFFu ) > 0x7F800000u || ( BitsB & 0x7FFFFFFFu ) > 0x7F800000u )
    {
        return false;
    }
    // Sign and magnitude to an ordered integer, both zeros to 0.
    const auto Ordered = []( std::uint32_t Bits ) noexcept
    {
        const std::int64_t Magnitude = Bits & 0x7FFFFFFFu;
        return ( Bits & 0x80000000u ) ? -Magnitude : Magnitude;
    };
    return Ordered( BitsA ) > Ordered( BitsB );
}

// A == 0 (either zero). False for a NaN.
inline bool IsZero( float A ) noexcept
{
    return ( FloatBits( A ) & 0x7FFFFFFFu ) == 0;
}

} // namespace tesk
