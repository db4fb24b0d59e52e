// Opens a region of strict floating point for the code of a public header: no contraction into
// fused multiply-add and no fast-math, whatever the unit that includes the header is built
// with, so that the inline math gives the same bits in every unit. StrictFloatEnd.h closes it.
// No include guard: each header opens and closes its own region, after its own includes.
//
// clang and cl: the float_control and fp-contract pragmas give the operations of the region
// precise semantics, which stay with them when they are inlined anywhere. clang disregards
// contraction pragmas in its -ffp-contract=fast mode (implied by -ffast-math); the package
// therefore gives clang units -ffp-contract=on, its default, which honours them.
//
// g++ has no per-operation semantics: an inlined function is compiled with its caller's
// options. Where the unit's options could change results (an FMA target, whose contraction
// g++ does by default, or any fast-math option), the region's functions carry the strict
// options of their own; g++ then inlines them only into functions built with the same options
// (-ffp-contract=off -fno-fast-math -fno-tree-slp-vectorize) and calls a strict copy from
// everywhere else. The SLP vectoriser is off because on FMA targets g++ 12 turns alternating
// sums and differences of products into vfmaddsub even with -ffp-contract=off.
#if defined( __clang__ ) || defined( _MSC_VER )
#pragma float_control( precise, on, push )
#if defined( __clang__ )
#pragma clang fp contract( off )
#else
#pragma fp_contract( off )
#endif
#elif defined( __GNUC__ )
#if defined( __FP_FAST_FMAF ) || defined( __FAST_MATH__ ) || __FINITE_MATH_ONLY__ ||                                   \
    defined( __ASSOCIATIVE_MATH__ ) || defined( __RECIPROCAL_MATH__ ) || defined( __NO_SIGNED_ZEROS__ )
#pragma GCC push_options
#pragma GCC optimize( "no-fast-math", "fp-contract=off", "no-tree-slp-vectorize" )
#endif
#endif
