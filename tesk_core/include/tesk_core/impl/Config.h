// Shared by the headers of tesk_core: the language and floating-point options a unit must have,
// the kernels' instruction set, forced inlining, and the float operations that decide on the
// bits (comparisons, absolute value, square root).
#pragma once

#include "tesk_core/impl/Language.h"

// clang 14 gives a region of code precise floating point (#pragma float_control) only when it
// targets x86; elsewhere it ignores the pragma, and these options would reach the inline math.
// Such a unit drops the option, or adds -fno-fast-math after it.
#if defined( __clang__ ) && !( defined( __x86_64__ ) || defined( __i386__ ) )
// __ARM_FP_FAST shows -ffast-math also where -fno-finite-math-only takes __FAST_MATH__ away.
#if defined( __FAST_MATH__ ) || defined( __ARM_FP_FAST )
#error "tesk_core: drop -ffast-math: clang cannot keep it off the inline math on this target"
#elif defined( __FINITE_MATH_ONLY__ ) && __FINITE_MATH_ONLY__
#error "tesk_core: drop -ffinite-math-only: clang cannot keep it off the inline math on this target"
#endif
#endif

#include <cstdint>
#include <cstring>
#if defined( _MSC_VER ) && !defined( __clang__ )
#include <cmath>
#endif

// The kernels of the instruction set the unit is built for (impl/Kernels.h): SSE2 on x86-64,
// NEON on ARM64 with g++ and clang (they are written with those compilers' vector extensions),
// SIMD128 on WebAssembly built with -msimd128 (before SSE2: Emscripten's -msse2 emulates SSE2 on
// SIMD128), the scalar forms elsewhere, cl on ARM64 and WebAssembly without -msimd128 included.
// A build may define TESK_KERNELS_SCALAR to have the scalar forms on any target (the checks of
// those forms do).
#if defined( TESK_KERNELS_SCALAR )
#elif defined( __wasm_simd128__ )
#define TESK_KERNELS_SIMD128 1
#elif defined( __x86_64__ ) || defined( _M_X64 ) || defined( __SSE2__ )
#define TESK_KERNELS_SSE2 1
#elif defined( __aarch64__ ) && ( defined( __GNUC__ ) || defined( __clang__ ) )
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

// For the larger inline operations, which g++'s heuristics leave as calls (a call also passes the
// result through memory): forced inline wherever that keeps the strict floating point of the
// headers. Not in a g++ unit whose options the strict region overrides (impl/StrictFloatBegin.h):
// there g++ would compile a forced inline body with the unit's options, fast-math included.
#if defined( _MSC_VER ) && !defined( __clang__ )
#define TESK_INLINE_HOT __forceinline
#elif defined( __GNUC__ ) && !defined( __clang__ ) &&                                                                  \
    ( defined( __FP_FAST_FMAF ) || defined( __FAST_MATH__ ) ||                                                         \
      ( defined( __FINITE_MATH_ONLY__ ) && __FINITE_MATH_ONLY__ ) || defined( __ASSOCIATIVE_MATH__ ) ||                \
      defined( __RECIPROCAL_MATH__ ) || defined( __NO_SIGNED_ZEROS__ ) )
#define TESK_INLINE_HOT inline
#else
#define TESK_INLINE_HOT inline __attribute__( ( always_inline ) )
#endif

#include "tesk_core/impl/StrictFloatBegin.h"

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

// A == B in IEEE semantics: -0 and +0 are equal, a NaN equals nothing, itself included.
inline bool Equal( float A, float B ) noexcept
{
    const std::uint32_t BitsA = FloatBits( A );
    const std::uint32_t BitsB = FloatBits( B );
    if ( BitsA == BitsB )
    {
        return ( BitsA & 0x7FFFFFFFu ) <= 0x7F800000u;
    }
    return ( ( BitsA | BitsB ) & 0x7FFFFFFFu ) == 0;
}

// A == 0 (either zero). False for a NaN.
inline bool IsZero( float A ) noexcept
{
    return ( FloatBits( A ) & 0x7FFFFFFFu ) == 0;
}

// A product kept apart from the sum that it feeds: rounded on its own, never fused into a
// multiply-add. clang outside x86 fuses them in its back end under -ffp-contract=fast, past every
// pragma, and no macro shows that option; a value that passes through an empty assembly statement
// reaches the sum as a plain operand. Elsewhere the value itself: the region's pragmas suffice.
#if defined( __clang__ ) && defined( __aarch64__ )
template <typename T>
inline T Rounded( T Value ) noexcept
{
    __asm__( "" : "+w"( Value ) );
    return Value;
}
#else
template <typename T>
constexpr T Rounded( T Value ) noexcept
{
    return Value;
}
#endif

// A / B, the IEEE quotient. Under -freciprocal-math, which no macro shows, clang outside x86
// multiplies by 1 / B instead, past every pragma: there it is the instruction itself.
inline float Quotient( float A, float B ) noexcept
{
#if defined( __clang__ ) && defined( __aarch64__ )
    float Result;
    __asm__( "fdiv %s0, %s1, %s2" : "=w"( Result ) : "w"( A ), "w"( B ) );
    return Result;
#else
    return A / B;
#endif
}

// |A|, on the bits.
inline float FloatAbs( float A ) noexcept
{
    const std::uint32_t Magnitude = FloatBits( A ) & 0x7FFFFFFFu;
    float Result;
    std::memcpy( &Result, &Magnitude, sizeof Result );
    return Result;
}

// The correctly rounded square root. clang gives a square root the unit's fast-math flags even
// inside this region (std::sqrt's and __builtin_sqrtf's alike) and turns it into an estimate,
// rsqrtss and a Newton step: for clang it is the instruction itself, in both assembler dialects
// (a unit may be built with -masm=intel). A negative A gives a NaN, and errno is left alone.
inline float FloatSqrt( float A ) noexcept
{
#if defined( __clang__ ) && ( defined( __x86_64__ ) || defined( __i386__ ) ) && defined( __AVX__ )
    float Result;
    __asm__( "vsqrtss {%1, %1, %0|%0, %1, %1}" : "=x"( Result ) : "x"( A ) );
    return Result;
#elif defined( __clang__ ) && ( defined( __x86_64__ ) || defined( __i386__ ) )
    float Result;
    __asm__( "sqrtss {%1, %0|%0, %1}" : "=x"( Result ) : "x"( A ) );
    return Result;
#elif defined( __clang__ ) && defined( __aarch64__ )
    float Result;
    __asm__( "fsqrt %s0, %s1" : "=w"( Result ) : "w"( A ) );
    return Result;
#elif defined( __GNUC__ ) || defined( __clang__ )
    return __builtin_sqrtf( A );
#else
    return std::sqrt( A );
#endif
}

} // namespace tesk

#include "tesk_core/impl/StrictFloatEnd.h"
