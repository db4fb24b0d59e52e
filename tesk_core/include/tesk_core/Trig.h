// Sine and cosine of a float, correctly rounded: the float nearest to the exact value (ties to
// even), for every float argument of any size. Correct rounding has one answer, so these give
// the same bits on every platform, compiler and set of options, and agree with every other
// correctly rounded implementation.
//
// Infinities and NaNs give a NaN (a NaN argument comes back quieted, an infinity gives the
// default NaN 0x7FC00000); Sin keeps the sign of zero, Cos( +-0 ) is 1. They are computed out of
// line, in double arithmetic in a fixed order, so the options of the calling unit play no part.
// The bits are those of the strict floating-point environment (tesk_core/FloatEnvironment.h),
// and a thread that flushes denormals to zero or reads them as zero (as a program
// linked with -ffast-math runs) gets the same bits: below 2^-12, denormals included, the sine is
// the argument and the cosine 1, taken from the bits with no floating-point operation, and no
// other argument meets a denormal on the way. Under another rounding mode any result may differ.
#pragma once

#include "tesk_core/impl/Language.h"

namespace tesk
{

float Sin( float X ) noexcept;
float Cos( float X ) noexcept;
// Both at once, for the cost of little more than one: S = Sin( X ), C = Cos( X ), bit for bit.
void SinCos( float X, float& S, float& C ) noexcept;

} // namespace tesk
