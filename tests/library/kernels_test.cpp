// Which kernels the out-of-line 4x4 operations run on. Whether this CPU runs AVX is decided
// here from CPUID and XGETBV, not by the library's own check, so that a choice that never takes
// AVX, or takes it on a CPU without it, fails. Under qemu-x86_64 -cpu Nehalem (label cpu) the
// same test expects the SSE2 kernels.
#include <catch2/catch.hpp>

#include <tesk_core/Matrix4f.h>

#include <string>

#if defined( __x86_64__ ) || defined( _M_X64 )
#define TESK_TEST_X86_64 1
#if defined( _MSC_VER ) && !defined( __clang__ )
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace
{
#if defined( TESK_TEST_X86_64 )
// AVX in the CPU (CPUID leaf 1, ECX bit 28) and its registers saved by the system: OSXSAVE
// (ECX bit 27), then XCR0 with the SSE and AVX state (bits 1 and 2).
bool CpuRunsAvx()
{
    unsigned Ecx = 0;
#if defined( _MSC_VER ) && !defined( __clang__ )
    int Registers[4];
    __cpuid( Registers, 1 );
    Ecx = static_cast<unsigned>( Registers[2] );
#else
    unsigned Eax = 0;
    unsigned Ebx = 0;
    unsigned Edx = 0;
    if ( !__get_cpuid( 1, &Eax, &Ebx, &Ecx, &Edx ) )
    {
        return false;
    }
#endif
    if ( ( Ecx & ( 1u << 28 ) ) == 0 || ( Ecx & ( 1u << 27 ) ) == 0 )
    {
        return false;
    }
#if defined( _MSC_VER ) && !defined( __clang__ )
    const unsigned long long Xcr0 = _xgetbv( 0 );
#else
    unsigned Low = 0;
    unsigned High = 0;
    __asm__ volatile( "xgetbv" : "=a"( Low ), "=d"( High ) : "c"( 0 ) );
    const unsigned long long Xcr0 = ( static_cast<unsigned long long>( High ) << 32 ) | Low;
#endif
    return ( Xcr0 & 6u ) == 6u;
}
#endif
} // namespace

TEST_CASE( "The out-of-line 4x4 operations run on the best kernels of this CPU", "[matrix4][kernels]" )
{
    const std::string Name = tesk::GetKernelName();
#if defined( TESK_TEST_X86_64 )
    const bool Avx = CpuRunsAvx();
    INFO( "this CPU " << ( Avx ? "runs" : "does not run" ) << " AVX code" );
#if TESK_TEST_RUNTIME_DISPATCH
    CHECK( Name == ( Avx ? "avx" : "sse2" ) );
#else
    // Built without run-time dispatch: SSE2 everywhere.
    CHECK( Name == "sse2" );
#endif
#elif defined( __aarch64__ ) || defined( _M_ARM64 )
    CHECK( Name == "neon" );
#elif defined( __wasm_simd128__ )
    // WebAssembly has no run-time feature test: a unit built with -msimd128 has SIMD128.
    CHECK( Name == "simd128" );
#else
    CHECK( Name == "scalar" );
#endif
    // The same answer every time: the choice is made once.
    REQUIRE( Name == tesk::GetKernelName() );
}
