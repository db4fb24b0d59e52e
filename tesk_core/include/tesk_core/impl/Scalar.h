// The scalar forms of the operations that have vector kernels: the documented operation order,
// on raw column-major float arrays. Every kernel (SSE2, AVX, NEON) gives the same bits as the
// form here, which is also the kernel of a target without one of those instruction sets.
//
// Sums are formed left to right as written. A cofactor whose first term is negative is written
// with its first two terms swapped where the kernels do so: (-a) + b and b - a are the same bits.
#pragma once

#include "tesk_core/impl/Config.h"

#include <cmath>

#include "tesk_core/impl/StrictFloatBegin.h"

namespace tesk::scalar
{

// ---- 4x4 matrices --------------------------------------------------------------------------

// Result = A * B: Result[4c + r] = A[r] B[4c] + A[4 + r] B[4c + 1] + A[8 + r] B[4c + 2] +
// A[12 + r] B[4c + 3]. Result may not overlap A or B.
inline void Multiply4x4( const float* A, const float* B, float* Result ) noexcept
{
    for ( int c = 0; c < 4; ++c )
    {
        for ( int r = 0; r < 4; ++r )
        {
            Result[4 * c + r] =
                A[r] * B[4 * c] + A[4 + r] * B[4 * c + 1] + A[8 + r] * B[4 * c + 2] + A[12 + r] * B[4 * c + 3];
        }
    }
}

inline void Multiply4x4Vector( const float* M, const float* V, float* Result ) noexcept
{
    for ( int r = 0; r < 4; ++r )
    {
        Result[r] = M[r] * V[0] + M[4 + r] * V[1] + M[8 + r] * V[2] + M[12 + r] * V[3];
    }
}

// The point P (three floats) with w = 1 through M, three results: Result[r] = M[r] P[0] +
// M[4 + r] P[1] + M[8 + r] P[2] + M[12 + r], left to right, the bits of Multiply4x4Vector with
// V[3] = 1 (M[12 + r] * 1 is M[12 + r]).
inline void TransformPoint4x4( const float* M, const float* P, float* Result ) noexcept
{
    for ( int r = 0; r < 3; ++r )
    {
        Result[r] = M[r] * P[0] + M[4 + r] * P[1] + M[8 + r] * P[2] + M[12 + r];
    }
}

// The direction D with w = 0: as TransformPoint4x4 with M[12 + r] * 0 as the last term, the bits
// of Multiply4x4Vector with V[3] = 0.
inline void TransformDirection4x4( const float* M, const float* D, float* Result ) noexcept
{
    for ( int r = 0; r < 3; ++r )
    {
        Result[r] = M[r] * D[0] + M[4 + r] * D[1] + M[8 + r] * D[2] + M[12 + r] * 0.0f;
    }
}

inline void Multiply4x4Scalar( const float* M, float S, float* Result ) noexcept
{
    for ( int i = 0; i < 16; ++i )
    {
        Result[i] = M[i] * S;
    }
}

inline void Transpose4x4( const float* M, float* Result ) noexcept
{
    for ( int c = 0; c < 4; ++c )
    {
        for ( int r = 0; r < 4; ++r )
        {
            Result[4 * c + r] = M[4 * r + c];
        }
    }
}

// Columns 0-2 of R scaled by S[0], S[1], S[2] (all four elements each); column 3 is (T, 1).
inline void BuildTransform4x4( const float* T, const float* R, const float* S, float* Result ) noexcept
{
    for ( int c = 0; c < 3; ++c )
    {
        for ( int r = 0; r < 4; ++r )
        {
            Result[4 * c + r] = R[4 * c + r] * S[c];
        }
    }
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

// Columns 0-2 of R scaled by S; column 3 is (T, 1).
inline void BuildTransform4x4( const float* T, const float* R, float S, float* Result ) noexcept
{
    for ( int i = 0; i < 12; ++i )
    {
        Result[i] = R[i] * S;
    }
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

// The row pairs (0,1), (0,2), (0,3), (1,2), (1,3), (2,3) of the 2x2 minors aK (columns 0-1) and
// bK (columns 2-3): aK = m[i] m[4 + j] - m[j] m[4 + i], bK = m[8 + i] m[12 + j] - m[8 + j] m[12 + i].
constexpr int MinorRows[6][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 } };

// a0 b5 - a1 b4 + a2 b3 + a3 b2 - a4 b1 + a5 b0, accumulated left to right, all in float.
inline float Determinant4x4( const float* M ) noexcept
{
    float a[6];
    float b[6];
    for ( int k = 0; k < 6; ++k )
    {
        const int i = MinorRows[k][0];
        const int j = MinorRows[k][1];
        a[k] = M[i] * M[4 + j] - M[j] * M[4 + i];
        b[k] = M[8 + i] * M[12 + j] - M[8 + j] * M[12 + i];
    }
    return a[0] * b[5] - a[1] * b[4] + a[2] * b[3] + a[3] * b[2] - a[4] * b[1] + a[5] * b[0];
}

// The closed-form inverse: the adjugate times 1 / det.
//
// Adjugate element (r, c) is the cofactor of M at (c, r), expanded along the one column it
// keeps from the other column pair, its sign carried by the elements. The minors and these
// three-term sums are evaluated in double (a product of two floats is exact there, so each
// minor is rounded once) and each adjugate element is rounded to float once. The determinant,
// m0 adj[0] + m1 adj[4] + m2 adj[8] + m3 adj[12] left to right, the one reciprocal and the
// sixteen scalings are float.
inline void Inverse4x4( const float* M, float* Result ) noexcept
{
    double m[16];
    for ( int i = 0; i < 16; ++i )
    {
        m[i] = static_cast<double>( M[i] );
    }
    double a[6];
    double b[6];
    for ( int k = 0; k < 6; ++k )
    {
        const int i = MinorRows[k][0];
        const int j = MinorRows[k][1];
        a[k] = m[i] * m[4 + j] - m[j] * m[4 + i];
        b[k] = m[8 + i] * m[12 + j] - m[8 + j] * m[12 + i];
    }
    const double Cofactors[16] = {
        ( m[5] * b[5] - m[6] * b[4] ) + m[7] * b[3],    ( m[2] * b[4] - m[1] * b[5] ) - m[3] * b[3],
        ( m[13] * a[5] - m[14] * a[4] ) + m[15] * a[3], ( m[10] * a[4] - m[9] * a[5] ) - m[11] * a[3],
        ( m[6] * b[2] - m[4] * b[5] ) - m[7] * b[1],    ( m[0] * b[5] - m[2] * b[2] ) + m[3] * b[1],
        ( m[14] * a[2] - m[12] * a[5] ) - m[15] * a[1], ( m[8] * a[5] - m[10] * a[2] ) + m[11] * a[1],
        ( m[4] * b[4] - m[5] * b[2] ) + m[7] * b[0],    ( m[1] * b[2] - m[0] * b[4] ) - m[3] * b[0],
        ( m[12] * a[4] - m[13] * a[2] ) + m[15] * a[0], ( m[9] * a[2] - m[8] * a[4] ) - m[11] * a[0],
        ( m[5] * b[1] - m[4] * b[3] ) - m[6] * b[0],    ( m[0] * b[3] - m[1] * b[1] ) + m[2] * b[0],
        ( m[13] * a[1] - m[12] * a[3] ) - m[14] * a[0], ( m[8] * a[3] - m[9] * a[1] ) + m[10] * a[0],
    };
    for ( int i = 0; i < 16; ++i )
    {
        Result[i] = static_cast<float>( Cofactors[i] );
    }
    const float Determinant = M[0] * Result[0] + M[1] * Result[4] + M[2] * Result[8] + M[3] * Result[12];
    const float Reciprocal = 1.0f / Determinant;
    for ( int i = 0; i < 16; ++i )
    {
        Result[i] = Result[i] * Reciprocal;
    }
}

// |A[i] - B[i]| <= Tolerance for all sixteen elements, row by row, stopping at the first failure.
// A NaN difference fails (LessEqualAbs decides on the bits, out of fast-math's reach).
inline bool AlmostEqual4x4( const float* A, const float* B, float Tolerance ) noexcept
{
    for ( int r = 0; r < 4; ++r )
    {
        for ( int c = 0; c < 4; ++c )
        {
            if ( !LessEqualAbs( A[4 * c + r] - B[4 * c + r], Tolerance ) )
            {
                return false;
            }
        }
    }
    return true;
}

// ---- 3x3 matrices --------------------------------------------------------------------------

// Result[3c + r] = (A[r] B[3c] + A[3 + r] B[3c + 1]) + A[6 + r] B[3c + 2]; no overlap.
inline void Multiply3x3( const float* A, const float* B, float* Result ) noexcept
{
    for ( int c = 0; c < 3; ++c )
    {
        for ( int r = 0; r < 3; ++r )
        {
            Result[3 * c + r] = ( A[r] * B[3 * c] + A[3 + r] * B[3 * c + 1] ) + A[6 + r] * B[3 * c + 2];
        }
    }
}

// ---- Quaternions (x, y, z, w) --------------------------------------------------------------

// The Hamilton product A * B, each component summed left to right.
inline void QuaternionProduct( const float* a, const float* b, float* Result ) noexcept
{
    Result[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    Result[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    Result[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    Result[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
}

// Each component divided by Length (a division each, not a reciprocal).
inline void DivideQuaternion( const float* q, float Length, float* Result ) noexcept
{
    for ( int i = 0; i < 4; ++i )
    {
        Result[i] = q[i] / Length;
    }
}

// The three components of v divided by Length (a division each, not a reciprocal).
inline void DivideVector3( const float* v, float Length, float* Result ) noexcept
{
    for ( int i = 0; i < 3; ++i )
    {
        Result[i] = tesk::Quotient( v[i], Length );
    }
}

// The rotation matrix of (x, y, z, w), column by column, each "2 (a + b)" formed as s + s.
inline void RotationMatrix( const float* q, float* m ) noexcept
{
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    const float w = q[3];
    const float Yz2 = y * y + z * z;
    const float Xz2 = x * x + z * z;
    const float Xy2 = x * x + y * y;
    const float XyPlusWz = x * y + w * z;
    const float XzMinusWy = x * z - w * y;
    const float XyMinusWz = x * y - w * z;
    const float YzPlusWx = y * z + w * x;
    const float XzPlusWy = x * z + w * y;
    const float YzMinusWx = y * z - w * x;
    m[0] = 1.0f - ( Yz2 + Yz2 );
    m[1] = XyPlusWz + XyPlusWz;
    m[2] = XzMinusWy + XzMinusWy;
    m[3] = XyMinusWz + XyMinusWz;
    m[4] = 1.0f - ( Xz2 + Xz2 );
    m[5] = YzPlusWx + YzPlusWx;
    m[6] = XzPlusWy + XzPlusWy;
    m[7] = YzMinusWx + YzMinusWx;
    m[8] = 1.0f - ( Xy2 + Xy2 );
}

// ---- Interpolation of quaternions ----------------------------------------------------------

// Nlerp in Quaternion.h: the normalised linear interpolation from a (T = 0) to b (T = 1) along
// the shorter arc, in single precision:
//   d = ((a0 b0 + a1 b1) + a2 b2) + a3 b3; t = -T where d < 0, else T; s = 1 - T;
//   l_i = a_i s + b_i t; Length = sqrt( ((l0 l0 + l1 l1) + l2 l2) + l3 l3 );
//   (0, 0, 0, 0) where Length is zero, else l_i / Length (a division each).
inline void Nlerp( const float* a, const float* b, float T, float* Result ) noexcept
{
    const float d = ( ( a[0] * b[0] + a[1] * b[1] ) + a[2] * b[2] ) + a[3] * b[3];
    const float t = d < 0.0f ? -T : T;
    const float s = 1.0f - T;
    float l[4];
    for ( int i = 0; i < 4; ++i )
    {
        l[i] = a[i] * s + b[i] * t;
    }
    const float Length = tesk::FloatSqrt( ( ( l[0] * l[0] + l[1] * l[1] ) + l[2] * l[2] ) + l[3] * l[3] );
    if ( tesk::IsZero( Length ) )
    {
        for ( int i = 0; i < 4; ++i )
        {
            Result[i] = 0.0f;
        }
        return;
    }
    DivideQuaternion( l, Length, Result );
}

} // namespace tesk::scalar

#include "tesk_core/impl/StrictFloatEnd.h"
