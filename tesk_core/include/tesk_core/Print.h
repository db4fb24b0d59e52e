// Text output of the math types, for logs and for the operands that a failing test shows:
// std::ostream& operator<< for CVector3f, CVector4f, CQuaternion, CMatrix3f and CMatrix4f.
//
// The form, which the debugger formatters show too:
// - a vector or a quaternion: its components in storage order, separated by ", ", in
//   parentheses: (1, 2.5, -3); a CVector4f (x, y, z, w); a CQuaternion (x, y, z, w), w last.
// - a matrix: its rows in that form, separated by ", ", in parentheses, row by row as a reader
//   writes a matrix (not in storage order): ((1, 0, 0), (0, 1, 0), (0, 0, 1)).
// - each number in the shortest form that reads back to the same float, as std::to_chars
//   writes it: 0.1, -0, 16777216, 1e+10, 1.1754944e-38; pasted into code as a float literal it
//   gives the same bits. The infinities are inf and -inf; every NaN is nan (sign and payload
//   are not shown).
// The text does not depend on the stream's precision, format flags or locale; a field width,
// if one is set, pads the whole text.
//
// With this header included before the assertions, Catch2 shows the operands of a failing
// REQUIRE( A == B ) in this form.
#pragma once

#include "tesk_core/Matrix3f.h"
#include "tesk_core/Matrix4f.h"
#include "tesk_core/Quaternion.h"
#include "tesk_core/Vector.h"

#include <iosfwd>

namespace tesk
{

std::ostream& operator<<( std::ostream& Stream, const CVector3f& V );
std::ostream& operator<<( std::ostream& Stream, const CVector4f& V );
std::ostream& operator<<( std::ostream& Stream, const CQuaternion& Q );
std::ostream& operator<<( std::ostream& Stream, const CMatrix3f& M );
std::ostream& operator<<( std::ostream& Stream, const CMatrix4f& M );

} // namespace tesk

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::operator<<;
#endif
