// The kernels of the instruction set the unit is built for, as tesk::kernels: SSE2 on x86-64,
// NEON on ARM64, SIMD128 on WebAssembly built with -msimd128, the scalar forms elsewhere. All
// give the bits of the scalar forms.
#pragma once

#include "tesk_core/impl/Config.h"

#if defined( TESK_KERNELS_SSE2 )
#include "tesk_core/impl/Sse2.h"
namespace tesk
{
namespace kernels = sse2;
}
#elif defined( TESK_KERNELS_NEON )
#include "tesk_core/impl/Neon.h"
namespace tesk
{
namespace kernels = neon;
}
#elif defined( TESK_KERNELS_SIMD128 )
#include "tesk_core/impl/Simd128.h"
namespace tesk
{
namespace kernels = simd128;
}
#else
#include "tesk_core/impl/Scalar.h"
namespace tesk
{
namespace kernels = scalar;
}
#endif
