// The out-of-line operations that return a matrix, as jumps to the chosen kernels. This unit is
// never compiled for link-time optimisation: g++ leaves the symbols of module-level assembly out
// of an LTO object's symbol table, so the archive's index would not name these functions and a
// game linked with -flto would not find them.
#include "KernelJumps.h"

#if defined( TESK_JUMP_TO_KERNELS )

#include "tesk_core/impl/KernelSets.h"

#include <cstddef>

namespace tesk
{

// g++ and clang make a call of a function that returns a matrix (through a hidden result
// pointer) a second call, never a jump: about a nanosecond per product into a local. Each of
// these three is one jump instead, so the kernel gets the caller's result pointer and returns
// to the caller. They are written in assembly: a naked C++ function is not reliable (at -O0
// g++ moves the result pointer over an argument register before the jump). The names are the
// Itanium manglings of operator*( const CMatrix4f&, const CMatrix4f& ), operator*( const
// CMatrix4f&, float ) and CalcInverse( const CMatrix4f& ) in namespace tesk; a change of their
// declarations leaves them undefined at link time. The offsets are those of SKernelSet's members.
static_assert( offsetof( SKernelSet, Product ) == 8 && offsetof( SKernelSet, ScalarProduct ) == 16 &&
                   offsetof( SKernelSet, Inverse ) == 24,
               "the jumps below name these offsets" );

// The instructions as bytes, so that the assembly reads the same in AT&T and in Intel syntax
// (a unit built with -masm=intel): endbr64, and jmp *tesk_core_kernels+Offset(%rip), whose
// 32-bit displacement counts from the end of the instruction, 4 bytes after the field.
#if defined( __CET__ )
#define TESK_BRANCH_TARGET ".byte 0xf3, 0x0f, 0x1e, 0xfa\n"
#else
#define TESK_BRANCH_TARGET ""
#endif
#define TESK_JUMP_THROUGH( Offset ) ".byte 0xff, 0x25\n.long tesk_core_kernels + " Offset " - . - 4\n"
#if defined( __ELF__ )
#define TESK_JUMP( Name, Offset )                                                                                      \
    ".globl " Name "\n.type " Name ", @function\n.p2align 4\n" Name ":\n.cfi_startproc\n" TESK_BRANCH_TARGET           \
    TESK_JUMP_THROUGH( Offset ) ".cfi_endproc\n.size " Name ", .-" Name "\n"
#else
#define TESK_JUMP( Name, Offset )                                                                                      \
    ".globl " Name "\n.def " Name "; .scl 2; .type 32; .endef\n.p2align 4\n" Name ":\n" TESK_BRANCH_TARGET             \
    TESK_JUMP_THROUGH( Offset )
#endif

#if defined( __ELF__ )
#define TESK_TEXT_BEGIN ".pushsection .text\n"
#define TESK_TEXT_END ".popsection\n"
#else
// COFF has no section stack. The compilers emit module-level assembly ahead of everything else
// when they optimise and in source order when not, so at the end of the unit nothing but code
// and sections named in full follow it.
#define TESK_TEXT_BEGIN ".text\n"
#define TESK_TEXT_END ""
#endif

asm( TESK_TEXT_BEGIN TESK_JUMP( "_ZN4teskmlERKNS_9CMatrix4fES2_", "8" )
         TESK_JUMP( "_ZN4teskmlERKNS_9CMatrix4fEf", "16" ) TESK_JUMP( "_ZN4tesk11CalcInverseERKNS_9CMatrix4fE", "24" )
             TESK_TEXT_END );

#if defined( __ELF__ ) && defined( TESK_HIDDEN_SYMBOLS )
// Hidden with the rest of the library (TESK_HIDDEN_SYMBOLS): module-level assembly takes no
// visibility from -fvisibility.
asm( ".hidden _ZN4teskmlERKNS_9CMatrix4fES2_\n.hidden _ZN4teskmlERKNS_9CMatrix4fEf\n"
     ".hidden _ZN4tesk11CalcInverseERKNS_9CMatrix4fE\n" );
#endif

} // namespace tesk

#endif
