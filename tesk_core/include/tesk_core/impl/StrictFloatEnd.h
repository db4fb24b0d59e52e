// Closes the region of strict floating point that StrictFloatBegin.h opened.
#if ( defined( __clang__ ) && ( defined( __x86_64__ ) || defined( __i386__ ) ) ) ||                                    \
    ( defined( _MSC_VER ) && !defined( __clang__ ) )
#pragma float_control( pop )
#elif defined( __clang__ )
#pragma STDC FP_CONTRACT DEFAULT
#elif defined( __GNUC__ )
#if defined( __FP_FAST_FMAF ) || defined( __FAST_MATH__ ) ||                                                           \
    ( defined( __FINITE_MATH_ONLY__ ) && __FINITE_MATH_ONLY__ ) || defined( __ASSOCIATIVE_MATH__ ) ||                  \
    defined( __RECIPROCAL_MATH__ ) || defined( __NO_SIGNED_ZEROS__ )
#pragma GCC pop_options
#endif
#endif
