// Batch forms of the 4x4 operations: whole arrays in one call, for a game's hot loops (skinning
// palettes, transform hierarchies, culling). They run on the kernels the library chose at
// start-up (GetKernelName()), several elements at a time where that pays, and give every
// element exactly the bits of the single operation.
//
// Overlap: each form gives what its plain loop gives,
//     for ( std::size_t i = 0; i < Count; ++i ) Out[i] = <single operation>( ...[i] );
// with each element's operands read before its result is written, whatever Out shares with the
// operands: Out may be an operand array itself (in place), start before or after it within it,
// or hold M. Count 0 reads and writes nothing, and the pointers may then be null.
#pragma once

#include "tesk_core/Matrix4f.h"
#include "tesk_core/Vector.h"

#include <cstddef>

namespace tesk
{

// Out[i] = A[i] * B[i].
void Multiply( const CMatrix4f* A, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept;

// Out[i] = M * B[i]: one matrix applied to many (a parent to its children).
void Multiply( const CMatrix4f& M, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept;

// Out[i] = M * V[i].
void Transform( const CMatrix4f& M, const CVector4f* V, CVector4f* Out, std::size_t Count ) noexcept;

// Out[i] = CalcInverse( M[i] ), with no test of the determinant.
void Invert( const CMatrix4f* M, CMatrix4f* Out, std::size_t Count ) noexcept;

} // namespace tesk
