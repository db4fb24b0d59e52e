// Opens a region of strict floating point for the code of a public header: no contraction into
// fused multiply-add and no fast-math, whatever the unit that includes the header is built
// with, so that the inline math gives the same bits in every unit. StrictFloatEnd.h closes it.
// No include guard: each header opens and closes its own region, after its own includes.
//
// clang for x86, clang-cl and cl: the float_control and fp-contract pragmas give the operations
// of the region precise semantics, which stay with them when they are inlined anywhere. In its
// -ffp-contract=fast mode (which -ffast-math implies, also with -fno-finite-math-only, when no
// macro shows it) clang also contracts in its back end, past any pragma; operations that may
// trap are beyond that, so on a target with FMA the region's operations are declared to (which
// changes nothing they compute, but costs some speed), unless the unit defines
// TESK_FP_CONTRACT_ON to say that its -ffp-contract is on or off (the CMake package gives clang
// units both).
//
// clang for other targets (ARM64) has no float_control: the region turns contraction off with
// the standard pragma, whose DEFAULT in StrictFloatEnd.h gives the unit back its own mode, and
// impl/Config.h stops a unit whose fast-math options the region could not keep off. Of the options
// that show in no macro, -ffp-contract=fast fuses past the pragma (the products that feed sums
// pass through tesk::Rounded against it) and reassociation (-funsafe-math-optimizations) is
// beyond reach.
//
// g++ has no per-operation semantics: an inlined function is compiled with its caller's
// options. Where the unit's options could change results (an FMA target, whose contraction
// g++ does by default, or any fast-math option), the region's functions carry the strict
// options of their own; g++ then inlines them only into functions built with the same options
// (-ffp-contract=off -fno-fast-math -fno-tree-slp-vectorize) and calls a strict copy from
// everywhere else. The SLP vectoriser is off because on FMA targets g++ 12 turns alternating
// sums and differences of products into vfmaddsub even with -ffp-contract=off.
#if defined( __clang__ ) && ( defined( __x86_64__ ) || defined( __i386__ ) )
#pragma float_control( precise, on, push )
#pragma clang fp contract( off )
#if defined( __FMA__ ) && !defined( TESK_FP_CONTRACT_ON )
#pragma clang fp exceptions( maytrap )
#endif
#elif defined( __clang__ )
#pragma STDC FP_CONTRACT OFF
#elif defined( _MSC_VER )
#pragma float_control( precise, on, push )
#pragma fp_contract( off )
#elif defined( __GNUC__ )
#if defined( __FP_FAST_FMAF ) || defined( __FAST_MATH__ ) ||                                                           \
    ( defined( __FINITE_MATH_ONLY__ ) && __FINITE_MATH_ONLY__ ) || defined( __ASSOCIATIVE_MATH__ ) ||                  \
    defined( __RECIPROCAL_MATH__ ) || defined( __NO_SIGNED_ZEROS__ )
#pragma GCC push_options
#pragma GCC optimize( "no-fast-math", "fp-contract=off", "no-tree-slp-vectorize" )
#endif
#endif
