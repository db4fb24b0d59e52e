// The floating-point environment of the calling thread, and a scope that makes it the strict one.
//
// Every result of the library is defined in the strict environment: rounding to nearest (ties to
// even), denormals kept (no flush-to-zero, no denormals-are-zero). The environment is the
// thread's state, set at run time; no unit's options show it. Outside it:
// - under flush-to-zero or denormals-are-zero (which a program linked with -ffast-math gets for
//   the whole process from g++'s and clang's crtfastmath.o, on x86-64 and ARM64), only results
//   where a denormal is an operand, an intermediate or a result can change;
// - under another rounding mode, any result can change.
// Inside a CStrictFloatScope every result is the documented one, bit for bit.
//
// What each target has, and what the scope sets:
// - x86-64: MXCSR's rounding control, flush-to-zero and denormals-are-zero. With g++ and clang
//   (MinGW too) also the x87 control word's rounding control: MinGW's sinf, cosf and sincosf,
//   which the default build's rotations from angles take, run on the x87 and change with its
//   rounding from |x| = 2^61 (docs/determinism.md). cl's code on x64 does not use the x87. The
//   x87 precision control is left alone.
// - ARM64: FPCR's rounding mode, flush-to-zero (FZ) and, where the CPU has them, flush of inputs
//   (FIZ).
// - RISC-V: the rounding mode frm; RISC-V has no flush mode.
// - WebAssembly: nothing to set: its float operations always round to nearest and keep
//   denormals. The scope is empty and IsStrictFloatEnvironment() is always true.
// - elsewhere (or with TESK_FLOAT_ENVIRONMENT_CFENV defined): <cfenv>'s rounding mode alone; a
//   flush mode there is neither seen nor changed.
//
// The environment is no dependency the compiler sees: where a scope changes it, each write of a
// control register orders memory accesses, so a computation that reads its operands from memory
// inside the scope and stores its results there (a simulation step on its state) runs inside it.
// Constants may be folded at compile time, and values that stay in registers across an end of
// the scope are not tied to it.
#pragma once

#include "tesk_core/impl/Language.h"

#include <cstdint>

#if defined( TESK_FLOAT_ENVIRONMENT_CFENV )
#elif defined( __wasm__ )
#define TESK_FLOAT_ENVIRONMENT_FIXED 1
#elif defined( __x86_64__ ) || defined( _M_X64 )
#define TESK_FLOAT_ENVIRONMENT_X86_64 1
#elif defined( __aarch64__ ) || defined( _M_ARM64 )
#define TESK_FLOAT_ENVIRONMENT_ARM64 1
#elif defined( __riscv ) && defined( __riscv_flen )
#define TESK_FLOAT_ENVIRONMENT_RISCV 1
#else
#define TESK_FLOAT_ENVIRONMENT_CFENV 1
#endif

#if defined( TESK_FLOAT_ENVIRONMENT_X86_64 )
#include <atomic>
#include <xmmintrin.h>
#elif defined( TESK_FLOAT_ENVIRONMENT_ARM64 ) && defined( _MSC_VER )
#include <intrin.h>
#elif defined( TESK_FLOAT_ENVIRONMENT_CFENV )
#include <cfenv>
#endif

namespace tesk
{
namespace impl
{

// The controls that decide the bits, as one word that is 0 in the strict environment;
// WriteFloatControls sets them and keeps every other bit (exception masks and flags).
#if defined( TESK_FLOAT_ENVIRONMENT_X86_64 )

// MXCSR: rounding control (bits 13-14, 0 is to nearest), flush-to-zero (15),
// denormals-are-zero (6).
constexpr std::uint32_t MxcsrControls = 0xE040u;
#if defined( __GNUC__ )
// The x87 control word's rounding control (bits 10-11), kept in bits 26-27 of the word.
constexpr std::uint32_t X87Controls = 0x0C00u;
constexpr int X87Shift = 16;

inline std::uint32_t ReadX87ControlWord() noexcept
{
    std::uint16_t Word;
    __asm__ __volatile__( "fnstcw %0" : "=m"( Word ) );
    return Word;
}
#endif

inline std::uint32_t ReadFloatControls() noexcept
{
    std::uint32_t Controls = _mm_getcsr() & MxcsrControls;
#if defined( __GNUC__ )
    Controls |= ( ReadX87ControlWord() & X87Controls ) << X87Shift;
#endif
    return Controls;
}

inline void WriteFloatControls( std::uint32_t Controls ) noexcept
{
    const std::uint32_t Mxcsr = _mm_getcsr();
    if ( ( Mxcsr & MxcsrControls ) != ( Controls & MxcsrControls ) )
    {
        // g++ takes the intrinsic for one that touches no other memory (it drops a store before
        // it that a later one overwrites): the fences keep loads and stores on their side.
        std::atomic_signal_fence( std::memory_order_seq_cst );
        _mm_setcsr( ( Mxcsr & ~MxcsrControls ) | ( Controls & MxcsrControls ) );
        std::atomic_signal_fence( std::memory_order_seq_cst );
    }
#if defined( __GNUC__ )
    const std::uint32_t Word = ReadX87ControlWord();
    const std::uint32_t Rounding = ( Controls >> X87Shift ) & X87Controls;
    if ( ( Word & X87Controls ) != Rounding )
    {
        const std::uint16_t NewWord = static_cast<std::uint16_t>( ( Word & ~X87Controls ) | Rounding );
        __asm__ __volatile__( "fldcw %0" : : "m"( NewWord ) : "memory" );
    }
#endif
}

#elif defined( TESK_FLOAT_ENVIRONMENT_ARM64 )

// FPCR: flush of inputs (FIZ, bit 0, with FEAT_AFP; a reserved zero elsewhere), rounding mode
// (bits 22-23, 0 is to nearest), flush-to-zero (FZ, bit 24).
constexpr std::uint64_t FpcrControls = 0x01C00001u;

#if defined( _MSC_VER )
// FPCR as _ReadStatusReg numbers it: ARM64_SYSREG( 3, 3, 4, 4, 0 ) of winnt.h.
constexpr int FpcrRegister = 0x5A20;

inline std::uint64_t ReadFpcr() noexcept
{
    return static_cast<std::uint64_t>( _ReadStatusReg( FpcrRegister ) );
}

inline void WriteFpcr( std::uint64_t Value ) noexcept
{
    _WriteStatusReg( FpcrRegister, static_cast<__int64>( Value ) );
}
#else
inline std::uint64_t ReadFpcr() noexcept
{
    std::uint64_t Value;
    __asm__ __volatile__( "mrs %0, fpcr" : "=r"( Value ) );
    return Value;
}

inline void WriteFpcr( std::uint64_t Value ) noexcept
{
    __asm__ __volatile__( "msr fpcr, %0" : : "r"( Value ) : "memory" );
}
#endif

inline std::uint32_t ReadFloatControls() noexcept
{
    return static_cast<std::uint32_t>( ReadFpcr() & FpcrControls );
}

inline void WriteFloatControls( std::uint32_t Controls ) noexcept
{
    const std::uint64_t Fpcr = ReadFpcr();
    if ( ( Fpcr & FpcrControls ) != ( Controls & FpcrControls ) )
    {
        WriteFpcr( ( Fpcr & ~FpcrControls ) | ( Controls & FpcrControls ) );
    }
}

#elif defined( TESK_FLOAT_ENVIRONMENT_RISCV )

// frm, the dynamic rounding mode (0 is to nearest, ties to even); fflags stay as they are.
inline std::uint32_t ReadFloatControls() noexcept
{
    unsigned long Mode;
    __asm__ __volatile__( "frrm %0" : "=r"( Mode ) );
    return static_cast<std::uint32_t>( Mode );
}

inline void WriteFloatControls( std::uint32_t Controls ) noexcept
{
    if ( ReadFloatControls() != Controls )
    {
        const unsigned long Mode = Controls;
        __asm__ __volatile__( "fsrm %0" : : "r"( Mode ) : "memory" );
    }
}

#elif defined( TESK_FLOAT_ENVIRONMENT_CFENV )

// fegetround()'s mode, 0 for FE_TONEAREST whatever that macro's value.
inline std::uint32_t ReadFloatControls() noexcept
{
    return static_cast<std::uint32_t>( std::fegetround() ^ FE_TONEAREST );
}

inline void WriteFloatControls( std::uint32_t Controls ) noexcept
{
    if ( ReadFloatControls() != Controls )
    {
        std::fesetround( static_cast<int>( Controls ) ^ FE_TONEAREST );
    }
}

#endif

} // namespace impl

// True when the calling thread's floating-point environment is the strict one: rounding to
// nearest, denormals kept (see the top of this header for what each target can show).
inline bool IsStrictFloatEnvironment() noexcept
{
#if defined( TESK_FLOAT_ENVIRONMENT_FIXED )
    return true;
#else
    return impl::ReadFloatControls() == 0;
#endif
}

// Makes the calling thread's environment the strict one for the scope's lifetime, and then
// gives back the rounding and flush modes it found; exception flags raised inside stay raised,
// and the other controls are left as they are. Scopes nest. Writes to the control registers
// only where the environment differs, so a scope in the strict environment costs two reads of
// them at each end (docs/performance.md). Wrap each simulation step:
//
//     void Step( CWorld& World )
//     {
//         const tesk::CStrictFloatScope Strict;
//         ...
//     }
class [[nodiscard]] CStrictFloatScope
{
public:
#if defined( TESK_FLOAT_ENVIRONMENT_FIXED )
    CStrictFloatScope() noexcept
    {
    }
    ~CStrictFloatScope()
    {
    }
#else
    CStrictFloatScope() noexcept : m_Found( impl::ReadFloatControls() )
    {
        if ( m_Found != 0 )
        {
            impl::WriteFloatControls( 0 );
        }
    }

    ~CStrictFloatScope()
    {
        if ( impl::ReadFloatControls() != m_Found )
        {
            impl::WriteFloatControls( m_Found );
        }
    }
#endif

    CStrictFloatScope( const CStrictFloatScope& ) = delete;
    CStrictFloatScope& operator=( const CStrictFloatScope& ) = delete;

private:
#if !defined( TESK_FLOAT_ENVIRONMENT_FIXED )
    std::uint32_t m_Found;
#endif
};

} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::CStrictFloatScope;
using tesk::IsStrictFloatEnvironment;
#endif
