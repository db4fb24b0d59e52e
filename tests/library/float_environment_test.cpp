// tesk::IsStrictFloatEnvironment and tesk::CStrictFloatScope against the thread's environment
// as the hardware shows it: the test sets the modes itself (fesetround, MXCSR, FPCR), sees them
// change arithmetic, and checks what the scope sets, what it gives back and what the library
// computes inside. Built a second time with TESK_FLOAT_ENVIRONMENT_CFENV, the <cfenv> fallback.
#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/FloatEnvironment.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Trig.h>
#include <tesk_core/Vector.h>

#include <cfenv>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined( __x86_64__ ) || defined( _M_X64 )
#include <xmmintrin.h>
#endif

static_assert( !std::is_copy_constructible<tesk::CStrictFloatScope>::value, "" );
static_assert( !std::is_copy_assignable<tesk::CStrictFloatScope>::value, "" );
static_assert( !std::is_move_constructible<tesk::CStrictFloatScope>::value, "" );
static_assert( std::is_nothrow_default_constructible<tesk::CStrictFloatScope>::value, "" );
static_assert( std::is_nothrow_destructible<tesk::CStrictFloatScope>::value, "" );
static_assert( noexcept( tesk::IsStrictFloatEnvironment() ), "" );

namespace
{
// What the test can set beyond the rounding mode: the flush modes of the hardware, as bits of
// its control register. The <cfenv> fallback sees none of them.
#if defined( TESK_FLOAT_ENVIRONMENT_CFENV ) || defined( TESK_FLOAT_ENVIRONMENT_FIXED )
#elif defined( __x86_64__ ) || defined( _M_X64 )
#define TESK_TEST_FLUSH_MODES 1
using ControlRegister = std::uint32_t;
// The exception flags (bits 0-5) are left out: arithmetic raises them.
ControlRegister ReadControls()
{
    return _mm_getcsr() & ~0x3Fu;
}
void WriteControls( ControlRegister Value )
{
    _mm_setcsr( ( _mm_getcsr() & 0x3Fu ) | Value );
}
struct FlushMode
{
    const char* Name;
    ControlRegister Bits;
    bool FlushesResults;
    bool FlushesOperands;
};
const FlushMode FlushModes[] = {
    { "flush-to-zero", 0x8000u, true, false },
    { "denormals-are-zero", 0x0040u, false, true },
    { "both, as crtfastmath.o sets them", 0x8040u, true, true },
};
#elif defined( __aarch64__ ) && defined( __GNUC__ )
#define TESK_TEST_FLUSH_MODES 1
using ControlRegister = std::uint64_t;
ControlRegister ReadControls()
{
    ControlRegister Value;
    __asm__ __volatile__( "mrs %0, fpcr" : "=r"( Value ) );
    return Value;
}
void WriteControls( ControlRegister Value )
{
    __asm__ __volatile__( "msr fpcr, %0" : : "r"( Value ) : "memory" );
}
struct FlushMode
{
    const char* Name;
    ControlRegister Bits;
    bool FlushesResults;
    bool FlushesOperands;
};
// FZ flushes operands and results; FIZ (FEAT_AFP) flushes operands only, and only where the CPU
// has it (the test leaves it out where the bit does not hold).
const FlushMode FlushModes[] = {
    { "FZ, as crtfastmath.o sets it", 1u << 24, true, true },
    { "FIZ", 1u, false, true },
};
#endif

// The operations through which the test sees the modes: their operands come from memory that
// the compiler cannot see through, and they are never folded or moved across the test's calls.
volatile float Operand[2];

#if defined( __GNUC__ )
#define TESK_TEST_NOINLINE __attribute__( ( noinline ) )
#else
#define TESK_TEST_NOINLINE __declspec( noinline )
#endif

TESK_TEST_NOINLINE float Sum( float A, float B )
{
    Operand[0] = A;
    Operand[1] = B;
    return Operand[0] + Operand[1];
}

TESK_TEST_NOINLINE float Product( float A, float B )
{
    Operand[0] = A;
    Operand[1] = B;
    return Operand[0] * Operand[1];
}

// The rounding mode float addition takes, seen from three sums that tell the four apart.
TESK_TEST_NOINLINE int ArithmeticRounding()
{
    const bool Up = Sum( 1.0f, 0x1p-25f ) != 1.0f;
    const bool DownAtPlus = Sum( 1.0f, -0x1p-25f ) != 1.0f;
    const bool DownAtMinus = Sum( -1.0f, -0x1p-25f ) != -1.0f;
    if ( Up )
    {
        return FE_UPWARD;
    }
    if ( DownAtPlus )
    {
        return DownAtMinus ? FE_DOWNWARD : FE_TOWARDZERO;
    }
    return FE_TONEAREST;
}

#if ( defined( __x86_64__ ) || defined( _M_X64 ) ) && defined( __GNUC__ ) && !defined( TESK_FLOAT_ENVIRONMENT_CFENV )
// With g++ and clang, long double is the x87's: the rounding mode of its additions, as above.
#define TESK_TEST_X87 1
volatile long double LongOperand[2];

TESK_TEST_NOINLINE bool X87SumDiffers( long double A, long double B )
{
    LongOperand[0] = A;
    LongOperand[1] = B;
    return LongOperand[0] + LongOperand[1] != A;
}

TESK_TEST_NOINLINE int X87Rounding()
{
    if ( X87SumDiffers( 1.0L, 0x1p-66L ) )
    {
        return FE_UPWARD;
    }
    if ( X87SumDiffers( 1.0L, -0x1p-66L ) )
    {
        return X87SumDiffers( -1.0L, -0x1p-66L ) ? FE_DOWNWARD : FE_TOWARDZERO;
    }
    return FE_TONEAREST;
}
#endif

// 2^-140, a denormal: 0 where results are flushed.
TESK_TEST_NOINLINE float DenormalResult()
{
    return Product( 0x1p-70f, 0x1p-70f );
}

// A denormal operand scaled to a normal result: 0 where operands are flushed.
TESK_TEST_NOINLINE float DenormalOperand()
{
    return Product( 0x1p-140f, 0x1p+20f );
}

// Results of the library whose bits depend on the environment: a 4x4 product and a dot product
// of small elements (denormal products and sums), an inverse and a determinant of a general
// matrix, and the sine of 1 and of a denormal.
TESK_TEST_NOINLINE std::vector<std::uint32_t> LibraryResults()
{
    CMatrix4f Small;
    CMatrix4f General;
    for ( int i = 0; i < 16; ++i )
    {
        Small.m[i] = Product( 0x1.3p-66f, static_cast<float>( i + 1 ) );
        General.m[i] = Sum( static_cast<float>( ( i * 7 ) % 11 ), 0.1f * static_cast<float>( i ) );
    }
    const CMatrix4f SmallProduct = Small * Small;
    const CMatrix4f Inverse = tesk::CalcInverse( General );
    const CVector3f A( Small.m[0], Small.m[1], Small.m[2] );
    std::vector<std::uint32_t> Results;
    for ( int i = 0; i < 16; ++i )
    {
        Results.push_back( Bits( SmallProduct.m[i] ) );
        Results.push_back( Bits( Inverse.m[i] ) );
    }
    Results.push_back( Bits( Dot( A, A ) ) );
    Results.push_back( Bits( tesk::CalcDeterminant( General ) ) );
    Results.push_back( Bits( tesk::Sin( Sum( 1.0f, 0.0f ) ) ) );
    Results.push_back( Bits( tesk::Sin( Product( 0x1p-130f, 1.0f ) ) ) );
    return Results;
}

// Gives the thread back the environment the test case started in, also when a REQUIRE ends it.
class CEnvironmentGuard
{
public:
    CEnvironmentGuard()
    {
#if defined( TESK_TEST_FLUSH_MODES )
        m_Controls = ReadControls();
#endif
        m_Rounding = std::fegetround();
    }
    ~CEnvironmentGuard()
    {
        std::fesetround( m_Rounding );
#if defined( TESK_TEST_FLUSH_MODES )
        WriteControls( m_Controls );
#endif
    }
    CEnvironmentGuard( const CEnvironmentGuard& ) = delete;
    CEnvironmentGuard& operator=( const CEnvironmentGuard& ) = delete;

private:
#if defined( TESK_TEST_FLUSH_MODES )
    ControlRegister m_Controls;
#endif
    int m_Rounding;
};

struct RoundingMode
{
    const char* Name;
    int Mode;
};
const RoundingMode RoundingModes[] = {
    { "upward", FE_UPWARD },
    { "downward", FE_DOWNWARD },
    { "toward zero", FE_TOWARDZERO },
};
} // namespace

TEST_CASE( "The thread starts in the strict environment", "[environment]" )
{
    CHECK( tesk::IsStrictFloatEnvironment() );
    CHECK( ::IsStrictFloatEnvironment() );
    CHECK( std::fegetround() == FE_TONEAREST );
    CHECK( ArithmeticRounding() == FE_TONEAREST );
    CHECK( Bits( DenormalResult() ) == 0x00000200u );
    CHECK( Bits( DenormalOperand() ) == 0x03800000u );
}

TEST_CASE( "CStrictFloatScope under each rounding mode", "[environment]" )
{
    REQUIRE( tesk::IsStrictFloatEnvironment() );
    const std::vector<std::uint32_t> Reference = LibraryResults();
    const CEnvironmentGuard Guard;
    for ( const RoundingMode& Case : RoundingModes )
    {
        INFO( "rounding " << Case.Name );
        REQUIRE( std::fesetround( Case.Mode ) == 0 );
#if defined( TESK_FLOAT_ENVIRONMENT_FIXED )
        // WebAssembly's operations always round to nearest: the mode cannot be changed.
        CHECK( ArithmeticRounding() == FE_TONEAREST );
        CHECK( tesk::IsStrictFloatEnvironment() );
        CHECK( LibraryResults() == Reference );
        {
            const tesk::CStrictFloatScope Strict;
            CHECK( LibraryResults() == Reference );
        }
#else
        REQUIRE( ArithmeticRounding() == Case.Mode );
        CHECK_FALSE( tesk::IsStrictFloatEnvironment() );
        CHECK( LibraryResults() != Reference );
        {
            const tesk::CStrictFloatScope Strict;
            CHECK( tesk::IsStrictFloatEnvironment() );
            CHECK( std::fegetround() == FE_TONEAREST );
            CHECK( ArithmeticRounding() == FE_TONEAREST );
#if defined( TESK_TEST_X87 )
            CHECK( X87Rounding() == FE_TONEAREST );
#endif
            CHECK( LibraryResults() == Reference );
        }
        CHECK( std::fegetround() == Case.Mode );
        CHECK( ArithmeticRounding() == Case.Mode );
#if defined( TESK_TEST_X87 )
        CHECK( X87Rounding() == Case.Mode );
#endif
        CHECK_FALSE( tesk::IsStrictFloatEnvironment() );
#endif
        REQUIRE( std::fesetround( FE_TONEAREST ) == 0 );
    }
}

TEST_CASE( "CStrictFloatScope under flush-to-zero and denormals-are-zero", "[environment]" )
{
#if defined( TESK_TEST_FLUSH_MODES )
    REQUIRE( tesk::IsStrictFloatEnvironment() );
    const std::vector<std::uint32_t> Reference = LibraryResults();
    const float KeptResult = DenormalResult();
    const float KeptOperand = DenormalOperand();
    const CEnvironmentGuard Guard;
    const ControlRegister Default = ReadControls();
    for ( const FlushMode& Case : FlushModes )
    {
        INFO( Case.Name );
        WriteControls( Default | Case.Bits );
        if ( ReadControls() != ( Default | Case.Bits ) )
        {
            WARN( "this CPU has no " << Case.Name );
            continue;
        }
        // The test sees the flush, and so does the library.
        CHECK( Bits( DenormalResult() ) == ( Case.FlushesResults ? 0u : Bits( KeptResult ) ) );
        CHECK( Bits( DenormalOperand() ) == ( Case.FlushesOperands ? 0u : Bits( KeptOperand ) ) );
        CHECK_FALSE( tesk::IsStrictFloatEnvironment() );
        CHECK( LibraryResults() != Reference );
        {
            const tesk::CStrictFloatScope Strict;
            CHECK( tesk::IsStrictFloatEnvironment() );
            CHECK( Bits( DenormalResult() ) == Bits( KeptResult ) );
            CHECK( Bits( DenormalOperand() ) == Bits( KeptOperand ) );
            CHECK( LibraryResults() == Reference );
        }
        CHECK( ReadControls() == ( Default | Case.Bits ) );
        CHECK_FALSE( tesk::IsStrictFloatEnvironment() );
        WriteControls( Default );
    }
#elif defined( TESK_FLOAT_ENVIRONMENT_CFENV ) && ( defined( __x86_64__ ) || defined( _M_X64 ) )
    // The fallback sees the rounding mode alone: under flush-to-zero it answers true and leaves
    // the flush on.
    const CEnvironmentGuard Guard;
    _mm_setcsr( _mm_getcsr() | 0x8040u );
    CHECK( tesk::IsStrictFloatEnvironment() );
    {
        const tesk::CStrictFloatScope Strict;
        CHECK( Bits( DenormalResult() ) == 0u );
    }
    _mm_setcsr( _mm_getcsr() & ~0x8040u );
    CHECK( Bits( DenormalResult() ) == 0x00000200u );
#else
    // No flush mode here (RISC-V, WebAssembly): denormals are always kept.
    CHECK( Bits( DenormalResult() ) == 0x00000200u );
    CHECK( Bits( DenormalOperand() ) == 0x03800000u );
#endif
}

TEST_CASE( "CStrictFloatScope nests and gives back what it found", "[environment]" )
{
    const CEnvironmentGuard Guard;
#if !defined( TESK_FLOAT_ENVIRONMENT_FIXED )
    SECTION( "an inner scope gives back the outer scope's strict environment" )
    {
        REQUIRE( std::fesetround( FE_UPWARD ) == 0 );
#if defined( TESK_TEST_FLUSH_MODES )
        const ControlRegister Found = ReadControls() | FlushModes[0].Bits;
        WriteControls( Found );
#endif
        {
            const tesk::CStrictFloatScope Outer;
            {
                const tesk::CStrictFloatScope Inner;
                CHECK( tesk::IsStrictFloatEnvironment() );
            }
            CHECK( tesk::IsStrictFloatEnvironment() );
            CHECK( ArithmeticRounding() == FE_TONEAREST );
            CHECK( Bits( DenormalResult() ) == 0x00000200u );
        }
        CHECK( ArithmeticRounding() == FE_UPWARD );
#if defined( TESK_TEST_FLUSH_MODES )
        CHECK( ReadControls() == Found );
#endif
    }
    SECTION( "a mode set inside the scope ends with it" )
    {
        REQUIRE( tesk::IsStrictFloatEnvironment() );
        {
            const tesk::CStrictFloatScope Strict;
            REQUIRE( std::fesetround( FE_DOWNWARD ) == 0 );
#if defined( TESK_TEST_FLUSH_MODES )
            WriteControls( ReadControls() | FlushModes[0].Bits );
#endif
            CHECK_FALSE( tesk::IsStrictFloatEnvironment() );
        }
        CHECK( tesk::IsStrictFloatEnvironment() );
        CHECK( ArithmeticRounding() == FE_TONEAREST );
        CHECK( Bits( DenormalResult() ) == 0x00000200u );
    }
    SECTION( "the exception flags raised inside stay raised" )
    {
        REQUIRE( std::fesetround( FE_UPWARD ) == 0 );
        REQUIRE( std::feclearexcept( FE_ALL_EXCEPT ) == 0 );
        {
            const tesk::CStrictFloatScope Strict;
            CHECK( Product( 0x1p100f, 0x1p100f ) > 0x1p127f );
        }
        CHECK( std::fetestexcept( FE_OVERFLOW ) != 0 );
        CHECK( ArithmeticRounding() == FE_UPWARD );
    }
#if defined( TESK_TEST_FLUSH_MODES )
    SECTION( "the other controls are left as they are" )
    {
        // x86-64: the exception masks; ARM64: the default-NaN mode (FPCR.DN) set beforehand.
#if defined( __aarch64__ )
        WriteControls( ReadControls() | ( 1u << 25 ) );
#endif
        REQUIRE( std::fesetround( FE_UPWARD ) == 0 );
        const ControlRegister Found = ReadControls() | FlushModes[0].Bits;
        WriteControls( Found );
        {
            const tesk::CStrictFloatScope Strict;
#if defined( __aarch64__ )
            CHECK( ReadControls() == ( Found & ~ControlRegister( 0x01C00001u ) ) );
#else
            CHECK( ReadControls() == ( Found & ~ControlRegister( 0xE040u ) ) );
#endif
        }
        CHECK( ReadControls() == Found );
    }
#endif
#else
    // WebAssembly: nothing to set, nothing to give back.
    const tesk::CStrictFloatScope Outer;
    {
        const tesk::CStrictFloatScope Inner;
        CHECK( tesk::IsStrictFloatEnvironment() );
    }
    CHECK( tesk::IsStrictFloatEnvironment() );
#endif
}
