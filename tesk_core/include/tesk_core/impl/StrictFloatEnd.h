// Closes the region of strict floating point that StrictFloatBegin.h opened.
#if defined( __clang__ ) || defined( _MSC_VER )
#pragma float_control( pop )
#elif defined( __GNUC__ )
#if defined( __FP_FAST_FMAF ) || defined( __FAST_MATH__ ) || __FINITE_MATH_ONLY__ ||                                   \
    defined( __ASSOCIATIVE_MATH__ ) || defined( __RECIPROCAL_MATH__ ) || defined( __NO_SIGNED_ZEROS__ )
#pragma GCC pop_options
#endif
#endif
