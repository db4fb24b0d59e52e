// Differential test of the vectorised math. Every kernel (impl/Sse2.h, impl/Neon.h,
// impl/Simd128.h, and on x86-64 the AVX kernels chosen at run time) is run against the library's
// scalar form of its operation (impl/Scalar.h), and that scalar form against plain forms written
// here in the documented order of every sum; the public operators, which take whatever kernel the build and
// the CPU select, are run against the same. All must give the same bits over millions of random
// inputs.
//
// Inputs mix uniform values, random bit patterns (every exponent, NaN and infinities among
// them), special values (+-0, +-inf, NaN, denormals, FLT_MAX), small integers with exact and
// signed zeros, and structured matrices (identity, permutations, rotations with translation,
// singular ones). All NaNs count as one value: when two NaNs meet, which one comes out is the
// compiler's choice of operand order even in scalar code, so their payloads carry no meaning.
//
// Usage: tesk_core_differential_test [--count N] [--seed S]   (N inputs per operation)
#include "tesk_core/Batch.h"
#include "tesk_core/Matrix3f.h"
#include "tesk_core/Matrix4f.h"
#include "tesk_core/Quaternion.h"
#include "tesk_core/Vector.h"
#include "tesk_core/impl/Avx.h"
#include "tesk_core/impl/KernelSets.h"
#include "tesk_core/impl/Kernels.h"
#include "tesk_core/impl/Scalar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// ---- Reference forms ------------------------------------------------------------------------

void RefMultiply4( const float* a, const float* b, float* m )
{
    // Column-major: element ( r, c ) sits at 4 * c + r, so each result is row r of a against
    // column c of b. For c = 1, r = 2 that is m[6] = a[2] * b[4] + a[6] * b[5] + a[10] * b[6] +
    // a[14] * b[7]. The products add from left to right; float addition is not associative, so
    // another grouping changes last bits. m must lie apart from a and b, which are still read
    // while m is written.
    for ( int c = 0; c < 4; ++c )
    {
        for ( int r = 0; r < 4; ++r )
        {
            m[4 * c + r] =
                a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1] + a[8 + r] * b[4 * c + 2] + a[12 + r] * b[4 * c + 3];
        }
    }
}

void RefMultiply4Vector( const float* m, const float* v, float* Result )
{
    // The same left-to-right order as one column of RefMultiply4. Result is written while v is
    // still being read, so the two must not overlap.
    for ( int r = 0; r < 4; ++r )
    {
        Result[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    }
}

// A point (w = 1) or a direction (w = 0) through m: the x, y, z of m * ( v, w ).
void RefTransform4( const float* m, const float* v, float w, float* Result )
{
    // w goes in as a real fourth element, not as a special case: with w = 0 the translation is
    // still multiplied and added. An infinity or NaN there then gives NaN, and a sum of -0 becomes
    // +0 when +0 is added, so a kernel that skipped the column could differ.
    const float v4[4] = { v[0], v[1], v[2], w };
    float r4[4];
    RefMultiply4Vector( m, v4, r4 );
    // Row 3 of the product is computed and dropped, with no division by it. Going through r4 keeps
    // the write to three floats, the size of a vector result.
    std::memcpy( Result, r4, 3 * sizeof( float ) );
}

// Each element depends on its own input alone, so Result may be m itself. The scalar form of
// RefBuildTransform builds on this.
void RefMultiply4Scalar( const float* m, float s, float* Result )
{
    for ( int i = 0; i < 16; ++i )
    {
        Result[i] = m[i] * s;
    }
}

// Result must lie apart from m: in place, the first column written would destroy elements of row 0
// that later columns still read.
void RefTranspose4( const float* m, float* Result )
{
    for ( int c = 0; c < 4; ++c )
    {
        for ( int r = 0; r < 4; ++r )
        {
            Result[4 * c + r] = m[4 * r + c];
        }
    }
}

// The twelve 2x2 minors a 4x4 determinant needs, in float. Index k means the same row pair in both
// arrays, and the pair made of the other two rows is at 5 - k: pair 1 is rows (0,2), pair 4 is
// rows (1,3). RefDeterminant4 relies on that pairing.
struct SRefMinors
{
    float a[6];
    float b[6];
};

// Row pairs (0,1), (0,2), (0,3), (1,2), (1,3), (2,3) of columns 0-1 (a) and 2-3 (b).
SRefMinors RefMinors( const float* m )
{
    // The order of this table fixes which minor each index names. RefDeterminant4's signs and
    // index pairs assume it, so reordering a row here means rewriting that sum.
    static const int Pairs[6][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 } };
    SRefMinors Minors;
    for ( int k = 0; k < 6; ++k )
    {
        const int i = Pairs[k][0];
        const int j = Pairs[k][1];
        // For k = 1 the rows are 0 and 2, which gives a[1] = m[0] * m[6] - m[2] * m[4]; b takes
        // the same rows two columns further on, b[1] = m[8] * m[14] - m[10] * m[12].
        Minors.a[k] = m[i] * m[4 + j] - m[j] * m[4 + i];
        Minors.b[k] = m[8 + i] * m[12 + j] - m[8 + j] * m[12 + i];
    }
    return Minors;
}

float RefDeterminant4( const float* m )
{
    const SRefMinors n = RefMinors( m );
    // Laplace expansion over complementary row pairs: a[k] meets b[5 - k], with a minus where the
    // row numbers of the pair add up to an even number, as 0 + 2 and 1 + 3 do. For the identity
    // just a[0] = 1 and b[5] = 1 are nonzero, so the sum is 1.
    return n.a[0] * n.b[5] - n.a[1] * n.b[4] + n.a[2] * n.b[3] + n.a[3] * n.b[2] - n.a[4] * n.b[1] + n.a[5] * n.b[0];
}

// The library's inverse: each cofactor expands along the column it keeps from the other column
// pair, its sign carried by the elements; the minors and the three-term sums are evaluated in
// double and each adjugate element rounded to float once; the determinant, the reciprocal and
// the scaling are float.
void RefInverse4( const float* mf, float* Adj )
{
    // Same row pairs and same order as in RefMinors, but evaluated in double. Adj must lie apart
    // from mf, because the determinant below reads mf again after Adj has been filled.
    static const int Pairs[6][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 } };
    double m[16];
    for ( int i = 0; i < 16; ++i )
    {
        // Widening a float to double is exact, and so is the product of two such values (24 + 24
        // significant bits fit in 53). The minors below therefore round once, at their
        // subtraction.
        m[i] = mf[i];
    }
    double a[6];
    double b[6];
    for ( int k = 0; k < 6; ++k )
    {
        const int i = Pairs[k][0];
        const int j = Pairs[k][1];
        a[k] = m[i] * m[4 + j] - m[j] * m[4 + i];
        b[k] = m[8 + i] * m[12 + j] - m[8 + j] * m[12 + i];
    }
    // Listed in the adjugate's own column-major order, so entry i goes straight to Adj[i] with no
    // transpose. The minus sits on the first product's element instead of in front of the whole
    // sum because of zeros: terms that cancel give +0, while negating a finished sum would turn it
    // into -0, and the comparison tells the two apart.
    const double Cofactors[16] = {
        m[5] * b[5] - m[6] * b[4] + m[7] * b[3],     -m[1] * b[5] + m[2] * b[4] - m[3] * b[3],
        m[13] * a[5] - m[14] * a[4] + m[15] * a[3],  -m[9] * a[5] + m[10] * a[4] - m[11] * a[3],
        -m[4] * b[5] + m[6] * b[2] - m[7] * b[1],    m[0] * b[5] - m[2] * b[2] + m[3] * b[1],
        -m[12] * a[5] + m[14] * a[2] - m[15] * a[1], m[8] * a[5] - m[10] * a[2] + m[11] * a[1],
        m[4] * b[4] - m[5] * b[2] + m[7] * b[0],     -m[0] * b[4] + m[1] * b[2] - m[3] * b[0],
        m[12] * a[4] - m[13] * a[2] + m[15] * a[0],  -m[8] * a[4] + m[9] * a[2] - m[11] * a[0],
        -m[4] * b[3] + m[5] * b[1] - m[6] * b[0],    m[0] * b[3] - m[1] * b[1] + m[2] * b[0],
        -m[12] * a[3] + m[13] * a[1] - m[14] * a[0], m[8] * a[3] - m[9] * a[1] + m[10] * a[0],
    };
    for ( int i = 0; i < 16; ++i )
    {
        // Rounding happens here, before the determinant is formed, so the determinant and the
        // scaled elements both start from the same float cofactors.
        Adj[i] = static_cast<float>( Cofactors[i] );
    }
    // Column 0 of the matrix times row 0 of the adjugate. This is a different route from
    // RefDeterminant4, so the two determinants of one matrix can differ in their last bits. For
    // diag( 2, 4, 1, 1 ), Adj[0] is 4, the determinant is 2 * 4 = 8, the reciprocal 0.125 and the
    // first element of the inverse 0.5.
    const float Determinant = mf[0] * Adj[0] + mf[1] * Adj[4] + mf[2] * Adj[8] + mf[3] * Adj[12];
    // There is no test for a singular matrix: a zero determinant makes the reciprocal infinite,
    // and the scaling then yields infinities, or NaN where the cofactor is zero. The kernels are
    // expected to give the same. Dividing each element by the determinant instead would round
    // once, not twice, and change bits.
    const float Reciprocal = 1.0f / Determinant;
    for ( int i = 0; i < 16; ++i )
    {
        Adj[i] = Adj[i] * Reciprocal;
    }
}

bool RefAlmostEqual( float a, float b )
{
    // The bound is inclusive, and a NaN difference compares false. Two equal infinities also fail,
    // since inf - inf is NaN, so a matrix holding one is not almost equal to itself.
    return std::fabs( a - b ) <= tesk::AlmostEqualTolerance;
}

bool RefAlmostEqual4( const float* A, const float* B )
{
    // One element outside the tolerance decides the answer. Leaving early saves time and does not
    // alter the result, so a kernel is free to test the elements in any order.
    for ( int r = 0; r < 4; ++r )
    {
        for ( int c = 0; c < 4; ++c )
        {
            if ( !RefAlmostEqual( A[4 * c + r], B[4 * c + r] ) )
            {
                return false;
            }
        }
    }
    return true;
}

// Scales column c of R by S[c] and then writes T and 1 into the last column. R is a full 4x4
// matrix, of which the fourth column is not read.
void RefBuildTransform( const float* T, const float* R, const float* S, float* Result )
{
    for ( int c = 0; c < 3; ++c )
    {
        // Four rows, not three: R's bottom row is scaled too. For a zero there this matters in the
        // odd cases, as 0 times a negative scale is -0 and 0 times infinity is NaN.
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

void RefBuildTransform( const float* T, const float* R, float S, float* Result )
{
    // This scales the fourth column as well, so the translation must be stored after it. The four
    // writes below replace whatever the product left there, and R's last column has no influence
    // on the result.
    RefMultiply4Scalar( R, S, Result );
    Result[12] = T[0];
    Result[13] = T[1];
    Result[14] = T[2];
    Result[15] = 1.0f;
}

void RefMultiply3( const float* a, const float* b, float* m )
{
    // Packed 3x3 storage, element ( r, c ) at 3 * c + r with no padding between columns. For c =
    // 2, r = 1: m[7] = ( a[1] * b[6] + a[4] * b[7] ) + a[7] * b[8]. As with the 4x4 form, m must
    // not overlap the operands.
    for ( int c = 0; c < 3; ++c )
    {
        for ( int r = 0; r < 3; ++r )
        {
            m[3 * c + r] = ( a[r] * b[3 * c] + a[3 + r] * b[3 * c + 1] ) + a[6 + r] * b[3 * c + 2];
        }
    }
}

void RefMultiply3Vector( const float* m, const float* v, float* Result )
{
    // Each row adds its x and y products first and z last, matching RefMultiply3. Result must lie
    // apart from v.
    for ( int r = 0; r < 3; ++r )
    {
        Result[r] = ( m[r] * v[0] + m[3 + r] * v[1] ) + m[6 + r] * v[2];
    }
}

// Row by row M = ( ( a, b, c ), ( d, e, f ), ( g, h, i ) ); C( r, c ) at 3r + c.
void RefCofactors3( const float* m, float* C )
{
    // The storage is column-major while the letters run along rows, hence b = m[3] and d = m[1].
    const float a = m[0], b = m[3], c = m[6], d = m[1], e = m[4], f = m[7], g = m[2], h = m[5], i = m[8];
    // The sign of an odd cofactor is folded into the order of its subtraction: C( 0, 1 ) is f * g
    // - d * i, not the negation of d * i - f * g. Where the two products are equal this gives +0,
    // and a negated difference would give -0.
    const float Cofactors[9] = { e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g,
                                 b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d };
    std::memcpy( C, Cofactors, sizeof Cofactors );
}

// Along the first column.
float RefDeterminant3( const float* m )
{
    float C[9];
    RefCofactors3( m, C );
    // The first column is m[0], m[1], m[2]; its cofactors are C( 0, 0 ), C( 1, 0 ), C( 2, 0 ),
    // which lie at 0, 3 and 6 because C is stored by rows.
    return ( m[0] * C[0] + m[1] * C[3] ) + m[2] * C[6];
}

// Element ( r, c ) is C( c, r ) / det, as one reciprocal and a product.
void RefInverse3( const float* m, float* Result )
{
    float C[9];
    RefCofactors3( m, C );
    // RefDeterminant3 computes the cofactors again from the same input, so this is the determinant
    // that matches C. A zero determinant is not caught and runs through as infinity or NaN.
    const float Reciprocal = 1.0f / RefDeterminant3( m );
    for ( int r = 0; r < 3; ++r )
    {
        for ( int c = 0; c < 3; ++c )
        {
            // The same index on both sides is the transpose: C( c, r ) lies at 3 * c + r in row
            // order, and element ( r, c ) of the result lies at 3 * c + r in column order.
            Result[3 * c + r] = C[3 * c + r] * Reciprocal;
        }
    }
}

void RefNormalized3( const float* v, float* Result )
{
    // The squares are not scaled beforehand, so they can underflow or overflow. A vector with
    // elements near 1e-30 has squares near 1e-60, which round to 0 in float; its length is then 0
    // and it is treated like the zero vector.
    const float Length = std::sqrt( ( v[0] * v[0] + v[1] * v[1] ) + v[2] * v[2] );
    for ( int i = 0; i < 3; ++i )
    {
        // The test is for exactly zero and gives +0 in each element, whatever the signs of the
        // input. A NaN length compares unequal to zero and so goes through the division, leaving
        // NaN in the result. Each element is divided, not multiplied by a reciprocal, which would
        // round twice.
        Result[i] = Length == 0.0f ? 0.0f : v[i] / Length;
    }
}

void RefLerp3( const float* a, const float* b, float t, float* Result )
{
    // This form does not promise b exactly at t = 1. With a = 1 and b = 2^-30, b - a rounds to -1
    // and the result is 0. The form a * ( 1 - t ) + b * t has other rounding and would not match.
    for ( int i = 0; i < 3; ++i )
    {
        Result[i] = a[i] + ( b[i] - a[i] ) * t;
    }
}

// Quaternions as (x, y, z, w).
void RefQuaternionProduct( const float* a, const float* b, float* Result )
{
    // The Hamilton product a * b. Each row takes a's elements in the order w, x, y, z and adds the
    // four terms from left to right, and a kernel must keep that order to match. Result must be
    // separate from both operands, since each row reads all of them.
    Result[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    Result[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    Result[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    Result[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
}

void RefRotatedVector( const float* q, const float* V, float* Result )
{
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    const float w = q[3];
    // With u the vector part of q, c is cross( u, V ) + w * V, and the result is V + cross( 2u, c
    // ). This rotates V when q has unit length; q is not normalized here. For q = ( 0, 0, 1, 0 )
    // and V = ( 1, 0, 0 ): c = ( 0, 1, 0 ), d = ( 0, 0, 2 ), and the result is ( -1, 0, 0 ), a
    // half turn about z.
    const float c[3] = { ( y * V[2] - z * V[1] ) + w * V[0], ( z * V[0] - x * V[2] ) + w * V[1],
                         ( x * V[1] - y * V[0] ) + w * V[2] };
    // Doubling by adding a value to itself is exact short of overflow, so this step brings in no
    // rounding of its own.
    const float d[3] = { x + x, y + y, z + z };
    Result[0] = V[0] + ( d[1] * c[2] - d[2] * c[1] );
    Result[1] = V[1] + ( d[2] * c[0] - d[0] * c[2] );
    Result[2] = V[2] + ( d[0] * c[1] - d[1] * c[0] );
}

void RefRotationMatrix( const float* q, float* m )
{
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    const float w = q[3];
    // Each pair sum is rounded once and then doubled exactly below. Doubling the products first
    // gives the same bits in the normal range but not where they overflow or fall among the
    // denormals.
    const float Yz2 = y * y + z * z;
    const float Xz2 = x * x + z * z;
    const float Xy2 = x * x + y * y;
    const float XyPlusWz = x * y + w * z;
    const float XzMinusWy = x * z - w * y;
    const float XyMinusWz = x * y - w * z;
    const float YzPlusWx = y * z + w * x;
    const float XzPlusWy = x * z + w * y;
    const float YzMinusWx = y * z - w * x;
    // Column-major 3x3, so m[1] is row 1 of column 0. A quaternion that is not of unit length is
    // used as it stands and gives a matrix that is not a rotation. For q = ( 0, 0, 1, 0 ) the sums
    // Yz2 and Xz2 are 1 and Xy2 is 0, so the diagonal is -1, -1, 1.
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

void RefNormalized( const float* q, float* Result )
{
    // RefNormalized3 extended by w, which is added last. A zero quaternion comes out as four zeros
    // and not as the identity. Result may be q itself, as the length is finished before the first
    // write.
    const float Length = std::sqrt( ( ( q[0] * q[0] + q[1] * q[1] ) + q[2] * q[2] ) + q[3] * q[3] );
    for ( int i = 0; i < 4; ++i )
    {
        Result[i] = Length == 0.0f ? 0.0f : q[i] / Length;
    }
}

void RefNlerp( const float* a, const float* b, float T, float* Result )
{
    const float d = ( ( a[0] * b[0] + a[1] * b[1] ) + a[2] * b[2] ) + a[3] * b[3];
    // q and -q stand for the same rotation, so a negative dot product flips b's weight to go the
    // shorter way. a's weight still uses the unflipped T. With T = 0.25 and d = -0.5 the blend is
    // 0.75 * a - 0.25 * b. A NaN or -0 dot product is not below zero and keeps T.
    const float t = d < 0.0f ? -T : T;
    float l[4];
    for ( int i = 0; i < 4; ++i )
    {
        l[i] = a[i] * ( 1.0f - T ) + b[i] * t;
    }
    // The blend of two unit quaternions is generally shorter than one, so it is scaled back. A
    // blend of length zero stays zero.
    RefNormalized( l, Result );
}

void RefFromTwoVectors( const float* a, const float* b, float* Result )
{
    // The product of the two lengths, taken with one square root over the product of the squared
    // lengths. Two separate roots would round differently, and would overflow for other inputs
    // than this does.
    const float g =
        std::sqrt( ( ( a[0] * a[0] + a[1] * a[1] ) + a[2] * a[2] ) * ( ( b[0] * b[0] + b[1] * b[1] ) + b[2] * b[2] ) );
    // For an angle t between the vectors w is g * ( 1 + cos t ), and their cross product has
    // length g * sin t. Together, once normalized, they are the quaternion of half the angle. For
    // a = ( 1, 0, 0 ) and b = ( 0, 1, 0 ), g and w are 1 and q is ( 0, 0, 1, 1 ) before scaling, a
    // quarter turn about z.
    const float w = ( ( a[0] * b[0] + a[1] * b[1] ) + a[2] * b[2] ) + g;
    float q[4];
    // Near opposite directions w and the cross product both shrink towards zero and the axis is
    // lost in rounding. The limit, about a millionth, is relative to g, so the lengths of the
    // inputs do not shift it. The test is strict: a zero vector gives g = 0 and w = 0 and takes a
    // branch below, as does a NaN.
    if ( w > g * 0x1.0c6f7ap-20f )
    {
        q[0] = a[1] * b[2] - a[2] * b[1];
        q[1] = a[2] * b[0] - a[0] * b[2];
        q[2] = a[0] * b[1] - a[1] * b[0];
        q[3] = w;
    }
    else if ( std::fabs( a[0] ) > std::fabs( a[2] ) )
    {
        // A half turn about an axis perpendicular to a, with w = 0. ( -a[1], a[0], 0 ) has a zero
        // dot product with a. For a = ( 1, 0, 0 ) and b = ( -1, 0, 0 ) this is a half turn about
        // y.
        q[0] = -a[1];
        q[1] = a[0];
        q[2] = 0.0f;
        q[3] = 0.0f;
    }
    else
    {
        // The other perpendicular, used when a[2] is at least as large as a[0] in magnitude. For a
        // = ( 0, 0, 1 ) the first choice would be all zeros, while this one gives ( 0, -1, 0 ).
        q[0] = 0.0f;
        q[1] = -a[2];
        q[2] = a[1];
        q[3] = 0.0f;
    }
    RefNormalized( q, Result );
}

// The C runtime's sinf and cosf, the same calls the library makes: their last bits differ
// between runtimes, but within one program both sides see the same values.
void RefMatrixFromAxisAngle( const float* Axis, float Angle, float* m )
{
    // The axis is used as given. If its length is not 1 the result is not a rotation, but it still
    // has definite bits, and those are what is compared.
    const float x = Axis[0];
    const float y = Axis[1];
    const float z = Axis[2];
    const float c = std::cos( Angle );
    const float s = std::sin( Angle );
    const float t = 1.0f - c;
    // In each element the two axis components are multiplied before t, and the part with s is its
    // own product; ( x * y ) * t and x * ( y * t ) can round differently. For the axis ( 0, 0, 1 )
    // the terms leave m[0] = c, m[1] = s, m[3] = -s and m[8] = t + c.
    m[0] = ( x * x ) * t + c;
    m[1] = z * s + ( x * y ) * t;
    m[2] = ( x * z ) * t - y * s;
    m[3] = ( x * y ) * t - z * s;
    m[4] = ( y * y ) * t + c;
    m[5] = x * s + ( y * z ) * t;
    m[6] = y * s + ( x * z ) * t;
    m[7] = ( y * z ) * t - x * s;
    m[8] = ( z * z ) * t + c;
}

void RefQuaternionFromAxisAngle( const float* Axis, float Angle, float* q )
{
    // A quaternion holds half the rotation angle. Halving a float is exact outside the denormal
    // range. The axis is not normalized here either.
    const float h = Angle * 0.5f;
    const float s = std::sin( h );
    const float c = std::cos( h );
    q[0] = Axis[0] * s;
    q[1] = Axis[1] * s;
    q[2] = Axis[2] * s;
    q[3] = c;
}

// ---- Inputs ---------------------------------------------------------------------------------

// SplitMix64: fast, and every seed gives a full-period stream.
class CStream
{
public:
    explicit CStream( std::uint64_t Seed ) : m_State( Seed ) {}

    // One call is one step of the state, and the value depends on nothing else. An added, removed
    // or reordered draw anywhere shifts the inputs that follow it, so a seed that showed a failure
    // no longer leads to the same one.
    std::uint64_t Next()
    {
        std::uint64_t z = ( m_State += 0x9E3779B97F4A7C15ull );
        z = ( z ^ ( z >> 30 ) ) * 0xBF58476D1CE4E5B9ull;
        z = ( z ^ ( z >> 27 ) ) * 0x94D049BB133111EBull;
        return z ^ ( z >> 31 );
    }
    std::uint32_t Next32() { return static_cast<std::uint32_t>( Next() >> 32 ); }
    // Yields 0 to Limit - 1; Limit must be positive, as the remainder by zero is undefined. The
    // small bias of the remainder does not matter for picking cases.
    int Below( int Limit ) { return static_cast<int>( Next32() % static_cast<std::uint32_t>( Limit ) ); }

private:
    std::uint64_t m_State;
};

float FromBits( std::uint32_t Bits )
{
    float f;
    // Copying the bytes gives the float with exactly this pattern and keeps within the aliasing
    // rules, which a pointer cast would break.
    std::memcpy( &f, &Bits, sizeof( f ) );
    return f;
}

std::uint32_t ToBits( float f )
{
    std::uint32_t Bits;
    std::memcpy( &Bits, &f, sizeof( Bits ) );
    return Bits;
}

// The values are used as plain numbers from 0 to KindCount - 1: DrawFloats draws one of them at
// random and uses KindCount and KindCount + 1 for its mixed modes. A new kind belongs before
// KindCount and needs its own case in Draw, whose default branch serves SmallInteger.
enum EKind
{
    Uniform,      // [-1, 1)
    Moderate,     // |x| in [2^-20, 2^20), either sign: cancellation without overflow
    RandomBits,   // any bit pattern: every exponent, denormals, infinities, NaNs
    Special,      // +-0, +-inf, NaN, denormals, FLT_MIN, FLT_MAX, +-1
    Denormal,     // exponent field 0
    SmallInteger, // -3..3 with +0 and -0
    KindCount
};

float Draw( CStream& Stream, int Kind )
{
    switch ( Kind )
    {
    case Uniform:
        // The 32 bits are read as a signed number and scaled by 2^-31: -2^31 becomes -1, 2^30
        // becomes 0.5.
        return static_cast<float>( static_cast<std::int32_t>( Stream.Next32() ) ) * 0x1p-31f;
    case Moderate:
    {
        const std::uint32_t Sign = Stream.Next32() & 0x80000000u;
        // The biased exponent runs from 107 to 146. A draw of 20 gives 127, a value in [1, 2); the
        // ends give [2^-20, 2^-19) and [2^19, 2^20). Zeros, denormals and infinities cannot arise
        // here, so a difference found with this kind comes from ordinary rounding.
        const std::uint32_t Exponent = static_cast<std::uint32_t>( 127 - 20 + Stream.Below( 40 ) );
        return FromBits( Sign | ( Exponent << 23 ) | ( Stream.Next32() & 0x7FFFFFu ) );
    }
    case RandomBits:
        return FromBits( Stream.Next32() );
    case Special:
    {
        static const std::uint32_t Values[] = { 0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u,
                                                0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x00000001u,
                                                0x80000001u, 0x007FFFFFu, 0x00800000u, 0x80800000u,
                                                0x7F7FFFFFu, 0xFF7FFFFFu, 0x3F800000u, 0xBF800000u };
        // The limit is taken from the table's size, so a pattern added to the table is drawn
        // without further changes, each with the same chance.
        return FromBits( Values[Stream.Below( sizeof( Values ) / sizeof( Values[0] ) )] );
    }
    case Denormal:
        // The mask clears the exponent field and keeps the sign and the 23 fraction bits. A
        // fraction of zero is possible and gives +0 or -0.
        return FromBits( ( Stream.Next32() & 0x807FFFFFu ) );
    default:
    {
        const int Value = Stream.Below( 7 ) - 3;
        const float f = static_cast<float>( Value );
        // Half of the zeros are negated, to test the sign of zero in sums and products. The second
        // draw is made for a zero alone, so this kind uses one or two steps of the stream.
        return ( Value == 0 && ( Stream.Next32() & 1u ) ) ? -f : f;
    }
    }
}

// N floats, all of one kind, or of a kind chosen per element, or with a few specials
// sprinkled over otherwise uniform values.
void DrawFloats( CStream& Stream, float* Out, int N )
{
    // One draw decides the whole array: six of the eight modes give a pure kind, one picks a kind
    // for each element, and one is mostly uniform. Pure arrays matter because a single NaN or
    // infinity in a matrix tends to spread over the result and hide rounding differences.
    const int Mode = Stream.Below( KindCount + 2 );
    for ( int i = 0; i < N; ++i )
    {
        if ( Mode < KindCount )
        {
            Out[i] = Draw( Stream, Mode );
        }
        else if ( Mode == KindCount )
        {
            Out[i] = Draw( Stream, Stream.Below( KindCount ) );
        }
        else
        {
            // One element in eight on average is special, so many short vectors stay finite while
            // a 4x4 matrix usually holds a special value or two.
            Out[i] = Draw( Stream, Stream.Below( 8 ) == 0 ? Special : Uniform );
        }
    }
}

// A unit quaternion from uniform components (zero-length draws give the identity).
void DrawRotation( CStream& Stream, float* q )
{
    // The four components are drawn before the length is tested, so a rotation uses four steps of
    // the stream whatever it turns out to be.
    float LengthSquared = 0.0f;
    for ( int i = 0; i < 4; ++i )
    {
        q[i] = Draw( Stream, Uniform );
        LengthSquared += q[i] * q[i];
    }
    const float Length = std::sqrt( LengthSquared );
    for ( int i = 0; i < 4; ++i )
    {
        q[i] = Length > 0.0f ? q[i] / Length : ( i == 3 ? 1.0f : 0.0f );
    }
}

void DrawMatrix4( CStream& Stream, float* m )
{
    // Three of the eight outcomes give structured matrices and the other five plain random ones. m
    // is column-major, as in the reference forms.
    switch ( Stream.Below( 8 ) )
    {
    case 0: // identity, or a signed permutation
    {
        // Order[c] is the row that holds the nonzero element of column c. Unshuffled it is the
        // diagonal.
        int Order[4] = { 0, 1, 2, 3 };
        if ( Stream.Below( 2 ) )
        {
            // A Fisher-Yates shuffle: position i swaps with one of 0 to i, so each order of the
            // four rows is equally likely, and no row is used twice. The matrix is then
            // invertible, with determinant 1 or -1.
            for ( int i = 3; i > 0; --i )
            {
                const int j = Stream.Below( i + 1 );
                const int t = Order[i];
                Order[i] = Order[j];
                Order[j] = t;
            }
        }
        for ( int i = 0; i < 16; ++i )
        {
            m[i] = 0.0f;
        }
        for ( int c = 0; c < 4; ++c )
        {
            m[4 * c + Order[c]] = Stream.Below( 4 ) == 0 ? -1.0f : 1.0f;
        }
        break;
    }
    case 1: // rotation, scale and translation, as the engine builds them
    {
        float q[4];
        DrawRotation( Stream, q );
        const float x = q[0];
        const float y = q[1];
        const float z = q[2];
        const float w = q[3];
        // The rotation matrix of q in packed column-major order, copied below into the upper three
        // rows of a 4x4 matrix.
        const float R[9] = { 1.0f - 2.0f * ( y * y + z * z ), 2.0f * ( x * y + w * z ),
                             2.0f * ( x * z - w * y ),        2.0f * ( x * y - w * z ),
                             1.0f - 2.0f * ( x * x + z * z ), 2.0f * ( y * z + w * x ),
                             2.0f * ( x * z + w * y ),        2.0f * ( y * z - w * x ),
                             1.0f - 2.0f * ( x * x + y * y ) };
        for ( int c = 0; c < 3; ++c )
        {
            // One scale for a whole column, left at 1 in half of the cases. A drawn scale may be
            // negative, which mirrors the axis. With a bottom row of 0, 0, 0, 1 the matrix stays
            // affine.
            const float Scale = Stream.Below( 2 ) ? 1.0f : Draw( Stream, Moderate );
            for ( int r = 0; r < 3; ++r )
            {
                m[4 * c + r] = R[3 * c + r] * Scale;
            }
            m[4 * c + 3] = 0.0f;
        }
        for ( int r = 0; r < 3; ++r )
        {
            m[12 + r] = Stream.Below( 2 ) ? 0.0f : Draw( Stream, Moderate );
        }
        m[15] = 1.0f;
        break;
    }
    case 2: // singular: one column repeated, or one zero
    {
        DrawFloats( Stream, m, 16 );
        const int From = Stream.Below( 4 );
        // Adding 1 to 3 modulo 4 gives a column other than From: for From = 3 and a draw of 1 it
        // is ( 3 + 1 + 1 ) % 4 = 1.
        const int To = ( From + 1 + Stream.Below( 3 ) ) % 4;
        for ( int r = 0; r < 4; ++r )
        {
            m[4 * To + r] = Stream.Below( 2 ) ? m[4 * From + r] : 0.0f;
        }
        break;
    }
    default:
        DrawFloats( Stream, m, 16 );
        break;
    }
}

// ---- Comparison -----------------------------------------------------------------------------

bool Same( float a, float b )
{
    // The bits are compared because == would accept +0 for -0. The second test is needed for NaNs,
    // whose bits may differ in sign and payload.
    return ToBits( a ) == ToBits( b ) || ( std::isnan( a ) && std::isnan( b ) );
}

// The running tally of one operation. Compare is called once for each input and keeps going after
// a difference; Report gives the verdict at the end.
class CCheck
{
public:
    explicit CCheck( std::string Name ) : m_Name( std::move( Name ) ) {}

    // Compares N results; on a difference prints the inputs and both results (first few only).
    void Compare( const float* Expected, const float* Actual, int N, const float* const* Inputs, const int* InputSizes,
                  int InputCount )
    {
        // Counted before the comparison, so the total includes the inputs that agree. CPathChecks
        // also uses it to recognise kernels that were not run.
        ++m_Runs;
        bool Equal = true;
        for ( int i = 0; i < N; ++i )
        {
            Equal = Equal && Same( Expected[i], Actual[i] );
        }
        if ( Equal )
        {
            return;
        }
        // Differences beyond the third are still counted but not printed, so a kernel that is
        // wrong on most inputs does not flood the output.
        if ( ++m_Failures <= 3 )
        {
            std::fprintf( stderr, "%s: different bits\n", m_Name.c_str() );
            for ( int k = 0; k < InputCount; ++k )
            {
                Print( "  input   ", Inputs[k], InputSizes[k] );
            }
            Print( "  scalar  ", Expected, N );
            Print( "  library ", Actual, N );
        }
    }

    // True when no input differed. A check without runs also passes here, so whether an operation
    // ran at all shows in the printed count.
    bool Report() const
    {
        std::printf( "%-44s %10lld inputs, %lld different\n", m_Name.c_str(), m_Runs, m_Failures );
        return m_Failures == 0;
    }

    long long Runs() const { return m_Runs; }

private:
    static void Print( const char* Label, const float* Values, int N )
    {
        std::fprintf( stderr, "%s", Label );
        for ( int i = 0; i < N; ++i )
        {
            // Printed as hexadecimal bits: decimal output could show two floats that differ in the
            // last bit as equal, and these digits can be fed back through FromBits.
            std::fprintf( stderr, " %08X", static_cast<unsigned>( ToBits( Values[i] ) ) );
        }
        std::fprintf( stderr, "\n" );
    }

    std::string m_Name;
    long long m_Runs = 0;
    long long m_Failures = 0;
};

template <typename T>
T Make( const float* Values )
{
    // Guards the copy below, which fills the whole object from Values. The caller must supply
    // sizeof( T ) / sizeof( float ) floats, and T must hold nothing but those floats in the order
    // of the reference forms.
    static_assert( sizeof( T ) % sizeof( float ) == 0, "a value type of floats" );
    T Value;
    std::memcpy( static_cast<void*>( &Value ), Values, sizeof( T ) );
    return Value;
}

template <typename T>
void Unpack( const T& Value, float* Out )
{
    // The reverse of Make: Out needs room for the whole of T. Elements beyond that keep their
    // former values, so callers compare just as many as T has.
    std::memcpy( Out, static_cast<const void*>( &Value ), sizeof( T ) );
}

// B as A with some elements moved to just within, exactly at, or just beyond the tolerance.
void DrawNeighbour( CStream& Stream, const float* A, float* B )
{
    // A is copied element by element and about half of the elements stay equal. Random matrices
    // alone would almost never be close enough to test the deciding edge of AlmostEqual.
    for ( int i = 0; i < 16; ++i )
    {
        B[i] = A[i];
        switch ( Stream.Below( 6 ) )
        {
        case 0:
            B[i] = A[i] + tesk::AlmostEqualTolerance;
            break;
        case 1:
            // Adding 1 to the bits of a positive finite float gives the next larger float, so the
            // distance is the tolerance or one or two steps above it. Where A[i] is 0 the first is
            // still equal and the other two are not. For a large A[i] the distance vanishes in
            // rounding and B[i] equals A[i].
            B[i] = A[i] -
                   FromBits( ToBits( tesk::AlmostEqualTolerance ) + static_cast<std::uint32_t>( Stream.Below( 3 ) ) );
            break;
        case 2:
            B[i] = Draw( Stream, Stream.Below( 2 ) ? Special : Uniform );
            break;
        default:
            break;
        }
    }
}

// The kernels of one instruction set, as functions; a null entry has no kernel there.
struct SPath
{
    // TESK_PATH and the AVX entry in Paths fill this struct by position. Several neighbouring
    // members have the same signature, so two entries in the wrong order would compile and test
    // the wrong kernel under a given name.
    const char* Name;
    void ( *Multiply4x4 )( const float*, const float*, float* ) noexcept;
    void ( *Multiply4x4Vector )( const float*, const float*, float* ) noexcept;
    void ( *Multiply4x4Scalar )( const float*, float, float* ) noexcept;
    void ( *Transpose4x4 )( const float*, float* ) noexcept;
    // This and the next member are both filled from Space::BuildTransform4x4; the member's type
    // picks the overload, by array or by single scale.
    void ( *BuildTransformVector )( const float*, const float*, const float*, float* ) noexcept;
    void ( *BuildTransformScalar )( const float*, const float*, float, float* ) noexcept;
    float ( *Determinant4x4 )( const float* ) noexcept;
    void ( *Inverse4x4 )( const float*, float* ) noexcept;
    bool ( *AlmostEqual4x4 )( const float*, const float*, float ) noexcept;
    void ( *Multiply3x3 )( const float*, const float*, float* ) noexcept;
    void ( *QuaternionProduct )( const float*, const float*, float* ) noexcept;
    void ( *DivideQuaternion )( const float*, float, float* ) noexcept;
    void ( *RotationMatrix )( const float*, float* ) noexcept;
    void ( *Nlerp )( const float*, const float*, float, float* ) noexcept;
    void ( *TransformPoint4x4 )( const float*, const float*, float* ) noexcept;
    void ( *TransformDirection4x4 )( const float*, const float*, float* ) noexcept;
    void ( *DivideVector3 )( const float*, float, float* ) noexcept;
};

// Builds the entry for a namespace that has the full set of kernels. A kernel missing from Space
// is a compile error here, not a null entry, so an instruction set with gaps has to be written out
// by hand as AVX is.
#define TESK_PATH( Name, Space )                                                                                       \
    SPath                                                                                                              \
    {                                                                                                                  \
        Name, Space::Multiply4x4, Space::Multiply4x4Vector, Space::Multiply4x4Scalar, Space::Transpose4x4,             \
            Space::BuildTransform4x4, Space::BuildTransform4x4, Space::Determinant4x4, Space::Inverse4x4,              \
            Space::AlmostEqual4x4, Space::Multiply3x3, Space::QuaternionProduct, Space::DivideQuaternion,              \
            Space::RotationMatrix, Space::Nlerp, Space::TransformPoint4x4, Space::TransformDirection4x4,               \
            Space::DivideVector3                                                                                       \
    }

// The scalar forms first: each other path is held to them.
std::vector<SPath> Paths()
{
    // The position matters: main passes the first entry to each CPathChecks::Run as the reference,
    // and treats index 0 as the path to hold to the plain forms.
    std::vector<SPath> Found = { TESK_PATH( "scalar", tesk::scalar ) };
#if defined( TESK_KERNELS_SSE2 )
    Found.push_back( TESK_PATH( "sse2", tesk::sse2 ) );
#endif
#if defined( TESK_KERNELS_NEON )
    Found.push_back( TESK_PATH( "neon", tesk::neon ) );
#endif
#if defined( TESK_KERNELS_SIMD128 )
    Found.push_back( TESK_PATH( "simd128", tesk::simd128 ) );
#endif
#if defined( TESK_HAVE_AVX_KERNELS )
    // Asked at run time, because the AVX kernels can be compiled in while the processor lacks the
    // instructions, and executing one there would stop the program.
    if ( tesk::avx::Supported() )
    {
        // Null marks operations without an AVX kernel. Run skips them and Report leaves them out.
        Found.push_back( SPath{ "avx", tesk::avx::Multiply4x4, nullptr, tesk::avx::Multiply4x4Scalar, nullptr, nullptr,
                                nullptr, tesk::avx::Determinant4x4, tesk::avx::Inverse4x4, tesk::avx::AlmostEqual4x4,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } );
    }
    else
    {
        std::printf( "this CPU has no AVX: the AVX kernels are not run\n" );
    }
#endif
    return Found;
}

// One check per kernel and path: "CMatrix4f * CMatrix4f [sse2]" and so on.
class CPathChecks
{
public:
    // The names stand in the order of the blocks in Run, which finds a check by its index alone. A
    // kernel added in one place must be added at the same position in the other, or results are
    // booked under the wrong name.
    explicit CPathChecks( const SPath& Path ) : m_Path( Path )
    {
        for ( const char* Name :
              { "Multiply4x4", "Multiply4x4Vector", "Multiply4x4Scalar", "Transpose4x4",
                "BuildTransform4x4( T, R, S[3] )", "BuildTransform4x4( T, R, s )", "Determinant4x4", "Inverse4x4",
                "AlmostEqual4x4", "Multiply3x3", "QuaternionProduct", "DivideQuaternion", "RotationMatrix", "Nlerp",
                "TransformPoint4x4", "TransformDirection4x4", "DivideVector3" } )
        {
            m_Checks.emplace_back( std::string( Name ) + " [" + Path.Name + "]" );
        }
    }

    // The scalar forms are held to the plain forms written here; every other path to the
    // scalar forms.
    void Run( const SPath& Scalar, bool IsScalar, const float* A, const float* B, const float* C, const float* V,
              float s )
    {
        const float* const One[] = { A };
        const float* const Two[] = { A, B };
        const int Sizes[] = { 16, 16, 16 };
        float Expected[17];
        float Actual[17];
        // The index of the current check. It advances after each block whether or not the kernel
        // exists; moving the increment inside a block would shift the later names for paths with
        // null entries.
        int k = 0;
        // k is captured by reference, so the one lambda serves each block with the index that
        // holds at the time of the call.
        const auto Check = [&]( int N, const float* const* Inputs, int InputCount )
        { m_Checks[static_cast<std::size_t>( k )].Compare( Expected, Actual, N, Inputs, Sizes, InputCount ); };
        if ( m_Path.Multiply4x4 )
        {
            // Both choices fill Expected, and the branch keeps the scalar path from being compared
            // with itself. An error in the scalar forms thus shows up in their own check, against
            // the plain forms, and the other paths inherit the link.
            IsScalar ? RefMultiply4( A, B, Expected ) : Scalar.Multiply4x4( A, B, Expected );
            m_Path.Multiply4x4( A, B, Actual );
            Check( 16, Two, 2 );
        }
        ++k;
        if ( m_Path.Multiply4x4Vector )
        {
            IsScalar ? RefMultiply4Vector( A, V, Expected ) : Scalar.Multiply4x4Vector( A, V, Expected );
            m_Path.Multiply4x4Vector( A, V, Actual );
            const float* const Inputs[] = { A, V };
            Check( 4, Inputs, 2 );
        }
        ++k;
        if ( m_Path.Multiply4x4Scalar )
        {
            IsScalar ? RefMultiply4Scalar( A, s, Expected ) : Scalar.Multiply4x4Scalar( A, s, Expected );
            m_Path.Multiply4x4Scalar( A, s, Actual );
            Check( 16, One, 1 );
        }
        ++k;
        if ( m_Path.Transpose4x4 )
        {
            IsScalar ? RefTranspose4( A, Expected ) : Scalar.Transpose4x4( A, Expected );
            m_Path.Transpose4x4( A, Actual );
            Check( 16, One, 1 );
        }
        ++k;
        if ( m_Path.BuildTransformVector )
        {
            // V supplies the translation, A the rotation matrix and the first three floats of B
            // the scales. A is any drawn matrix, since the kernel is defined by its arithmetic and
            // not by A being a rotation.
            IsScalar ? RefBuildTransform( V, A, B, Expected ) : Scalar.BuildTransformVector( V, A, B, Expected );
            m_Path.BuildTransformVector( V, A, B, Actual );
            Check( 16, Two, 2 );
        }
        ++k;
        if ( m_Path.BuildTransformScalar )
        {
            IsScalar ? RefBuildTransform( V, A, s, Expected ) : Scalar.BuildTransformScalar( V, A, s, Expected );
            m_Path.BuildTransformScalar( V, A, s, Actual );
            Check( 16, One, 1 );
        }
        ++k;
        if ( m_Path.Determinant4x4 )
        {
            Expected[0] = IsScalar ? RefDeterminant4( A ) : Scalar.Determinant4x4( A );
            Actual[0] = m_Path.Determinant4x4( A );
            Check( 1, One, 1 );
        }
        ++k;
        if ( m_Path.Inverse4x4 )
        {
            IsScalar ? RefInverse4( A, Expected ) : Scalar.Inverse4x4( A, Expected );
            m_Path.Inverse4x4( A, Actual );
            Check( 16, One, 1 );
        }
        ++k;
        if ( m_Path.AlmostEqual4x4 )
        {
            const float* const Inputs[] = { A, C };
            // C is a neighbour of A. The two answers are turned into 1 and 0 so that the float
            // comparison can count and print them like other results.
            Expected[0] =
                ( IsScalar ? RefAlmostEqual4( A, C ) : Scalar.AlmostEqual4x4( A, C, tesk::AlmostEqualTolerance ) )
                    ? 1.0f
                    : 0.0f;
            Actual[0] = m_Path.AlmostEqual4x4( A, C, tesk::AlmostEqualTolerance ) ? 1.0f : 0.0f;
            Check( 1, Inputs, 2 );
        }
        ++k;
        if ( m_Path.Multiply3x3 )
        {
            // The first nine floats of each draw are read as packed 3x3 matrices, whatever they
            // meant as 4x4 ones.
            IsScalar ? RefMultiply3( A, B, Expected ) : Scalar.Multiply3x3( A, B, Expected );
            m_Path.Multiply3x3( A, B, Actual );
            Check( 9, Two, 2 );
        }
        ++k;
        // Quaternions from the columns of the draws.
        const float* q = A + 4;
        // The second column of A and the third of B, four consecutive floats each. They are seldom
        // unit quaternions, which the kernels have to bear, as these forms assume nothing about
        // length.
        const float* r = B + 8;
        if ( m_Path.QuaternionProduct )
        {
            const float* const Inputs[] = { q, r };
            IsScalar ? RefQuaternionProduct( q, r, Expected ) : Scalar.QuaternionProduct( q, r, Expected );
            m_Path.QuaternionProduct( q, r, Actual );
            Check( 4, Inputs, 2 );
        }
        ++k;
        if ( m_Path.DivideQuaternion )
        {
            const float* const Inputs[] = { q, V };
            if ( IsScalar )
            {
                // A plain division without the zero test of RefNormalized: s = 0 gives infinity or
                // NaN, and the kernels have to give the same. Multiplying by 1 / s would round
                // twice.
                for ( int i = 0; i < 4; ++i )
                {
                    Expected[i] = q[i] / s;
                }
            }
            else
            {
                Scalar.DivideQuaternion( q, s, Expected );
            }
            m_Path.DivideQuaternion( q, s, Actual );
            Check( 4, Inputs, 1 );
        }
        ++k;
        if ( m_Path.RotationMatrix )
        {
            const float* const Inputs[] = { q };
            IsScalar ? RefRotationMatrix( q, Expected ) : Scalar.RotationMatrix( q, Expected );
            m_Path.RotationMatrix( q, Actual );
            Check( 9, Inputs, 1 );
        }
        ++k;
        if ( m_Path.Nlerp )
        {
            // T from the draws: in [0, 1], beyond, or special.
            const float* const Inputs[] = { q, r, V };
            IsScalar ? RefNlerp( q, r, s, Expected ) : Scalar.Nlerp( q, r, s, Expected );
            m_Path.Nlerp( q, r, s, Actual );
            Check( 4, Inputs, 3 );
        }
        ++k;
        const float* const PointInputs[] = { A, V };
        if ( m_Path.TransformPoint4x4 )
        {
            // The point kernel supplies w = 1 itself, while the plain form takes it as an
            // argument. Three floats are written and compared.
            IsScalar ? RefTransform4( A, V, 1.0f, Expected ) : Scalar.TransformPoint4x4( A, V, Expected );
            m_Path.TransformPoint4x4( A, V, Actual );
            Check( 3, PointInputs, 2 );
        }
        ++k;
        if ( m_Path.TransformDirection4x4 )
        {
            IsScalar ? RefTransform4( A, V, 0.0f, Expected ) : Scalar.TransformDirection4x4( A, V, Expected );
            m_Path.TransformDirection4x4( A, V, Actual );
            Check( 3, PointInputs, 2 );
        }
        ++k;
        if ( m_Path.DivideVector3 )
        {
            const float* const Inputs[] = { V };
            if ( IsScalar )
            {
                for ( int i = 0; i < 3; ++i )
                {
                    Expected[i] = V[i] / s;
                }
            }
            else
            {
                Scalar.DivideVector3( V, s, Expected );
            }
            m_Path.DivideVector3( V, s, Actual );
            // V whole: the divisor s is its first float.
            const int VectorSize[] = { 4 };
            m_Checks[static_cast<std::size_t>( k )].Compare( Expected, Actual, 3, Inputs, VectorSize, 1 );
        }
    }

    bool Report() const
    {
        bool Passed = true;
        for ( std::size_t i = 0; i < m_Checks.size(); ++i )
        {
            // A kernel that is null on this path has no runs, and a line with zero inputs would
            // look like a test that was made.
            if ( m_Checks[i].Runs() > 0 )
            {
                // Report stands on the left of && so that it is called, and prints its line, even
                // after an earlier failure.
                Passed = m_Checks[i].Report() && Passed;
            }
        }
        return Passed;
    }

private:
    SPath m_Path;
    std::vector<CCheck> m_Checks;
};

// ---- Batch forms ----------------------------------------------------------------------------
//
// Every batch form of every kernel set, and the public ones (on the set the library chose),
// against its plain loop over the reference forms: element by element in order, the operands
// read from memory as they then are and the result written to Out[i]. All arrays lie in one
// arena of floats; Out is apart from the operands, the same as one, or shifted against one by
// whole elements or single floats either way, and M may lie in Out. The whole arena must come
// out with the plain loop's bits, so a form that writes past Out fails too. The counts go
// around the widths of the steps (two vectors, four inverses at a time).

struct SBatchSet
{
    std::string Name;
    // Plain function pointers with the shapes of the public batch functions, so the kernel sets
    // and the public entry points run through the same code.
    void ( *MultiplyArrays )( const CMatrix4f*, const CMatrix4f*, CMatrix4f*, std::size_t ) noexcept;
    void ( *MultiplyByMatrix )( const CMatrix4f&, const CMatrix4f*, CMatrix4f*, std::size_t ) noexcept;
    void ( *Transform )( const CMatrix4f&, const CVector4f*, CVector4f*, std::size_t ) noexcept;
    void ( *Invert )( const CMatrix4f*, CMatrix4f*, std::size_t ) noexcept;
};

SBatchSet FromKernelSet( const tesk::SKernelSet& Set )
{
    return SBatchSet{ Set.Name, Set.MultiplyArrays, Set.MultiplyByMatrix, Set.Transform, Set.Invert };
}

std::vector<SBatchSet> BatchSets()
{
    // The baseline set is listed in each build. The others are added where they exist and are not
    // the same set again.
    std::vector<SBatchSet> Sets = { FromKernelSet( tesk::GetBaselineKernelSet() ) };
    // Where the baseline is a vector set, the scalar forms' set too, built as the library builds.
    if ( std::string( tesk::GetBaselineKernelSet().Name ) != "scalar" )
    {
        Sets.push_back( FromKernelSet( tesk::GetScalarKernelSet() ) );
    }
#if defined( TESK_HAVE_AVX_KERNELS )
    // The same run-time question as in Paths: the AVX set is listed only when the processor can
    // execute it.
    if ( tesk::avx::Supported() )
    {
        Sets.push_back( FromKernelSet( tesk::GetAvxKernelSet() ) );
    }
#endif
    using MultiplyArraysForm = void ( * )( const CMatrix4f*, const CMatrix4f*, CMatrix4f*, std::size_t ) noexcept;
    using MultiplyByMatrixForm = void ( * )( const CMatrix4f&, const CMatrix4f*, CMatrix4f*, std::size_t ) noexcept;
    // The public functions are tested as one more set, under the name of the kernels the library
    // chose. Multiply is overloaded, and the two casts select the form for arrays and the form for
    // one matrix.
    Sets.push_back( SBatchSet{ std::string( "public, " ) + tesk::GetKernelName(),
                               static_cast<MultiplyArraysForm>( tesk::Multiply ),
                               static_cast<MultiplyByMatrixForm>( tesk::Multiply ), tesk::Transform, tesk::Invert } );
    return Sets;
}

// The values index BatchFormNames, pick the form of a trial by remainder, and give the place of a
// check within its set. The names must keep this order and BatchFormCount must stay last.
enum EBatchForm
{
    MultiplyArraysForm,
    MultiplyByMatrixForm,
    TransformForm,
    InvertForm,
    BatchFormCount
};

const char* const BatchFormNames[BatchFormCount] = { "Multiply( A, B, Out )", "Multiply( M, B, Out )",
                                                     "Transform( M, V, Out )", "Invert( M, Out )" };

// Where the arrays of one call lie in the arena, in floats; Second is B (or V), First is A (or
// the array of Invert); M is the one matrix of the second and third forms.
struct SBatchLayout
{
    // Offsets instead of pointers, so that one layout applies equally to the expected arena and to
    // each copy given to a kernel set.
    std::size_t First;
    std::size_t Second;
    std::size_t Out;
    std::size_t M;
    std::string Text;
};

class CBatchCheck
{
public:
    explicit CBatchCheck( std::string Name ) : m_Name( std::move( Name ) ) {}

    void Compare( const std::vector<float>& Expected, const std::vector<float>& Actual, std::size_t Count,
                  const SBatchLayout& Layout )
    {
        // Calls and elements are counted apart because one call handles Count elements, and Count
        // may be 0.
        ++m_Calls;
        m_Elements += static_cast<long long>( Count );
        // The search covers the whole arena, operands and gaps included, and ends at the first
        // difference. A call therefore adds at most one failure, however many floats are wrong.
        for ( std::size_t i = 0; i < Expected.size(); ++i )
        {
            if ( !Same( Expected[i], Actual[i] ) )
            {
                if ( ++m_Failures <= 3 )
                {
                    std::fprintf(
                        stderr,
                        "%s: different bits with Count %zu, %s: arena float %zu is %08X, the plain loop gives %08X\n",
                        m_Name.c_str(), Count, Layout.Text.c_str(), i, static_cast<unsigned>( ToBits( Actual[i] ) ),
                        static_cast<unsigned>( ToBits( Expected[i] ) ) );
                }
                return;
            }
        }
    }

    bool Report() const
    {
        std::printf( "%-44s %10lld calls, %lld elements, %lld different\n", m_Name.c_str(), m_Calls, m_Elements,
                     m_Failures );
        // Unlike CCheck, this fails when nothing was called: a form that dropped out of the trials
        // must not pass unnoticed.
        return m_Failures == 0 && m_Calls > 0;
    }

private:
    std::string m_Name;
    long long m_Calls = 0;
    long long m_Elements = 0;
    long long m_Failures = 0;
};

// The plain loop of one form over the arena, on the reference forms.
void PlainLoop( EBatchForm Form, float* Arena, const SBatchLayout& L, std::size_t Count )
{
    for ( std::size_t i = 0; i < Count; ++i )
    {
        float First[16];
        float Second[16];
        float M[16];
        float Result[16];
        // M is read again for each element because it may lie in Out. With M at Out + 16 and
        // matrices as elements, element 1 is still multiplied by the original M but its result
        // overwrites it, and element 2 uses the new value.
        std::memcpy( M, Arena + L.M, sizeof M );
        switch ( Form )
        {
        case MultiplyArraysForm:
            // Operands are copied out before the product and the result is stored whole
            // afterwards. The reference forms need separate output, and Out[i] may cover its own
            // operands. What was stored stays visible to later elements.
            std::memcpy( First, Arena + L.First + 16 * i, sizeof First );
            std::memcpy( Second, Arena + L.Second + 16 * i, sizeof Second );
            RefMultiply4( First, Second, Result );
            std::memcpy( Arena + L.Out + 16 * i, Result, sizeof Result );
            break;
        case MultiplyByMatrixForm:
            std::memcpy( Second, Arena + L.Second + 16 * i, sizeof Second );
            RefMultiply4( M, Second, Result );
            std::memcpy( Arena + L.Out + 16 * i, Result, sizeof Result );
            break;
        case TransformForm:
            // Vectors are 4 floats, so this form steps by 4 where the others step by 16. M is
            // still a full matrix.
            std::memcpy( Second, Arena + L.Second + 4 * i, 4 * sizeof( float ) );
            RefMultiply4Vector( M, Second, Result );
            std::memcpy( Arena + L.Out + 4 * i, Result, 4 * sizeof( float ) );
            break;
        default:
            std::memcpy( First, Arena + L.First + 16 * i, sizeof First );
            RefInverse4( First, Result );
            std::memcpy( Arena + L.Out + 16 * i, Result, sizeof Result );
            break;
        }
    }
}

void RunBatchForm( const SBatchSet& Set, EBatchForm Form, float* Arena, const SBatchLayout& L, std::size_t Count )
{
    // The floats of the arena are viewed as matrices or vectors in place. Offsets may be any whole
    // number of floats, so the kernels are handed arrays with no more alignment than a float has.
    const auto Matrices = [&]( std::size_t Offset ) { return reinterpret_cast<CMatrix4f*>( Arena + Offset ); };
    const auto Vectors = [&]( std::size_t Offset ) { return reinterpret_cast<CVector4f*>( Arena + Offset ); };
    switch ( Form )
    {
    case MultiplyArraysForm:
        Set.MultiplyArrays( Matrices( L.First ), Matrices( L.Second ), Matrices( L.Out ), Count );
        break;
    case MultiplyByMatrixForm:
        Set.MultiplyByMatrix( *Matrices( L.M ), Matrices( L.Second ), Matrices( L.Out ), Count );
        break;
    case TransformForm:
        Set.Transform( *Matrices( L.M ), Vectors( L.Second ), Vectors( L.Out ), Count );
        break;
    default:
        Set.Invert( Matrices( L.First ), Matrices( L.Out ), Count );
        break;
    }
}

// The layouts of one call with Count elements: apart, Out the same as an operand, Out shifted
// against an operand (the elements of the forms are 16 floats, Transform's 4), and for the
// forms with one matrix M lying in Out.
std::vector<SBatchLayout> BatchLayouts( EBatchForm Form, std::size_t Count, CStream& Stream )
{
    const std::size_t Element = Form == TransformForm ? 4 : 16;
    // Room for Count matrices and eight more, 128 floats to spare. The largest shift below is 5 *
    // 16 = 80 floats, so a shifted Out overlaps its intended operand and does not reach the
    // elements of another array.
    const std::size_t Span = 16 * ( Count + 8 );
    // Apart: First, Second, Out and M each in a region of their own.
    const std::size_t Base = 2 * Span;
    // Base leaves two spans free in front of First, which a negative shift or a stray write can
    // reach without leaving the arena. The regions begin at spans 2, 3, 4 and 5 of the six that
    // CheckBatchForms allocates.
    std::vector<SBatchLayout> Layouts = { { Base, Base + Span, Base + 2 * Span, Base + 3 * Span, "apart" } };
    // Out at Operand + Shift floats, the other arrays apart.
    const auto Shifted = [&]( const char* Operand, bool OfFirst, long Shift )
    {
        SBatchLayout L = { Base, Base + Span, 0, Base + 3 * Span, "" };
        // Computed in signed numbers, as Shift may be negative, and converted back once the sum is
        // known to be positive.
        L.Out = static_cast<std::size_t>( static_cast<long>( OfFirst ? L.First : L.Second ) + Shift );
        L.Text = std::string( "Out = " ) + Operand + ( Shift < 0 ? " - " : " + " ) +
                 std::to_string( Shift < 0 ? -Shift : Shift ) + " floats";
        return L;
    };
    // Which operands the form reads: the two-array product has both, Invert just the first, and
    // the forms with a single matrix just the second. Shifting Out against an array that is not
    // read would test nothing new.
    const bool HasFirst = Form == MultiplyArraysForm || Form == InvertForm;
    const bool HasSecond = Form != InvertForm;
    const long E = static_cast<long>( Element );
    // Whole elements either way, then single floats and broken steps; for matrices 0, 16, -16, 32,
    // -48, 1, -1, 17, -19 and 80. With a positive shift, storing one element changes operands
    // still to be read, so a kernel that loads several elements ahead gives a different result
    // unless it detects the overlap.
    for ( const long Shift : { 0L, E, -E, 2 * E, -3 * E, 1L, -1L, E + 1, -E - 3, 5 * E } )
    {
        if ( HasFirst )
        {
            Layouts.push_back( Shifted( Form == InvertForm ? "M" : "A", true, Shift ) );
        }
        if ( HasSecond )
        {
            Layouts.push_back( Shifted( Form == TransformForm ? "V" : "B", false, Shift ) );
        }
    }
    if ( Form == MultiplyArraysForm )
    {
        Layouts.push_back( { Base, Base, Base, Base + 3 * Span, "A = B = Out" } );
    }
    // An empty Out has no element for M to lie in, and Below must not be called with 0.
    if ( ( Form == MultiplyByMatrixForm || Form == TransformForm ) && Count > 0 )
    {
        // M at a whole or a broken element of Out, or just across its start or its end.
        const std::size_t Out = Base + 2 * Span;
        const std::size_t End = Out + Element * Count;
        // M is 16 floats long, so starting 8 before Out or 8 before its end puts half of it
        // inside. For three matrices End is Out + 48 and the last position is Out + 40. In
        // Transform an element is 4 floats, so M spans four of the vectors being written.
        for ( const std::size_t MAt :
              { Out + Element * static_cast<std::size_t>( Stream.Below( static_cast<int>( Count ) ) ),
                Out + static_cast<std::size_t>( Stream.Below( static_cast<int>( Element * Count ) ) ), Out - 8,
                End - 8 } )
        {
            Layouts.push_back(
                { Base, Base + Span, Out, MAt,
                  "M at Out + " + std::to_string( static_cast<long>( MAt ) - static_cast<long>( Out ) ) + " floats" } );
        }
    }
    return Layouts;
}

bool CheckBatchForms( CStream& Stream, long long Trials )
{
    const std::vector<SBatchSet> Sets = BatchSets();
    // One check per set and form, set by set, which is the order that the index s * BatchFormCount
    // + Form below depends on.
    std::vector<CBatchCheck> Checks;
    for ( const SBatchSet& Set : Sets )
    {
        for ( const char* FormName : BatchFormNames )
        {
            Checks.emplace_back( std::string( FormName ) + " [" + Set.Name + "]" );
        }
    }
    // Count 0 touches nothing: null pointers are never read.
    for ( const SBatchSet& Set : Sets )
    {
        // There is nothing to compare here: a form passes by returning without having touched the
        // null pointers.
        Set.MultiplyArrays( nullptr, nullptr, nullptr, 0 );
        Set.MultiplyByMatrix( CMatrix4f::Identity(), nullptr, nullptr, 0 );
        Set.Transform( CMatrix4f::Identity(), nullptr, nullptr, 0 );
        Set.Invert( nullptr, nullptr, 0 );
    }
    std::vector<float> Arena;
    std::vector<float> Expected;
    std::vector<float> Actual;
    for ( long long Trial = 0; Trial < Trials; ++Trial )
    {
        // Every count up to 19 in turn, then any up to 40.
        const std::size_t Count = static_cast<std::size_t>( Trial < 20 ? Trial : Stream.Below( 41 ) );
        // The form changes with each trial, so the trials are spread evenly over the four forms.
        // In the first 20 the count and the form advance together: count 5 goes with form 1, count
        // 6 with form 2.
        const EBatchForm Form = static_cast<EBatchForm>( Trial % BatchFormCount );
        // Six spans of the size BatchLayouts uses; the two expressions have to change together.
        // The size is a multiple of 16, so the loop below draws the entire arena and leaves no
        // part of it zero by default.
        Arena.assign( 16 * ( Count + 8 ) * 6, 0.0f );
        for ( std::size_t i = 0; i + 16 <= Arena.size(); i += 16 )
        {
            DrawMatrix4( Stream, Arena.data() + i );
        }
        for ( const SBatchLayout& Layout : BatchLayouts( Form, Count, Stream ) )
        {
            // The reference result is made once for each layout and shared by the sets.
            Expected = Arena;
            PlainLoop( Form, Expected.data(), Layout, Count );
            for ( std::size_t s = 0; s < Sets.size(); ++s )
            {
                // Each set starts from an untouched copy, because an overlapping call overwrites
                // its own operands. Running the next set on the result would test other inputs
                // than the reference had.
                Actual = Arena;
                RunBatchForm( Sets[s], Form, Actual.data(), Layout, Count );
                Checks[s * BatchFormCount + Form].Compare( Expected, Actual, Count, Layout );
            }
        }
    }
    bool Passed = true;
    for ( const CBatchCheck& Check : Checks )
    {
        Passed = Check.Report() && Passed;
    }
    return Passed;
}

} // namespace

int main( int ArgumentCount, char** Arguments )
{
#if defined( __AVX2__ ) || defined( __FMA__ )
    // When the compiler was allowed to use AVX2 or FMA for the whole program, the check comes
    // first, ahead of the floating-point work. The exit code 77 sets a skipped run apart from
    // success (0), failure (1) and wrong usage (2).
    __builtin_cpu_init();
    if ( !__builtin_cpu_supports( "avx2" ) || !__builtin_cpu_supports( "fma" ) )
    {
        std::printf( "skipped: built for AVX2 and FMA, which this CPU lacks\n" );
        return 77;
    }
#endif
    long long Count = 1000000;
    std::uint64_t Seed = 0x7E5C0DEull;
    // Options are read in pairs, a name and its value, and may come in either order. An unknown
    // name ends the program before any test.
    for ( int i = 1; i + 1 < ArgumentCount; i += 2 )
    {
        const std::string Option = Arguments[i];
        if ( Option == "--count" )
        {
            Count = std::atoll( Arguments[i + 1] );
        }
        else if ( Option == "--seed" )
        {
            // Base 0 accepts decimal as well as hexadecimal with 0x, so the seed can be given back
            // in the form in which the next line prints it.
            Seed = std::strtoull( Arguments[i + 1], nullptr, 0 );
        }
        else
        {
            std::fprintf( stderr, "usage: %s [--count N] [--seed S]\n", Arguments[0] );
            return 2;
        }
    }
    std::printf( "seed 0x%llX, %lld inputs per operation\n", static_cast<unsigned long long>( Seed ), Count );

    // One stream feeds the main loop and after it the batch trials. The inputs of the batch trials
    // therefore depend on Count as well as on the seed, and repeating a batch failure takes both.
    CStream Stream( Seed );
    const std::vector<SPath> AllPaths = Paths();
    std::vector<CPathChecks> PathChecks;
    PathChecks.reserve( AllPaths.size() );
    for ( const SPath& Path : AllPaths )
    {
        PathChecks.emplace_back( Path );
    }
    // One check for each public operation. A check declared here must also be in the list at the
    // end of main, or its differences are counted without being reported or failing the run.
    CCheck Product4( "CMatrix4f * CMatrix4f" );
    CCheck Vector4( "CMatrix4f * CVector4f" );
    CCheck Scalar4( "CMatrix4f * float" );
    CCheck Transpose4( "CMatrix4f::CalcTranspose" );
    CCheck Determinant4( "CalcDeterminant" );
    CCheck Inverse4( "CalcInverse" );
    CCheck InverseWithCheck4( "CalcInverseWithCheck" );
    CCheck TransformVector( "BuildTransform( T, R, CVector3f )" );
    CCheck TransformScalar( "BuildTransform( T, R, float )" );
    CCheck TransformMatrices( "BuildTransform( T, R, CMatrix4f )" );
    CCheck AlmostEqual4( "AlmostEqual( CMatrix4f, CMatrix4f )" );
    CCheck Product3( "CMatrix3f * CMatrix3f" );
    CCheck Vector3( "CMatrix3f * CVector3f" );
    CCheck ProductQ( "CQuaternion * CQuaternion" );
    CCheck Rotate( "CQuaternion::CalcRotatedVector" );
    CCheck RotationMatrix( "CQuaternion::CalcRotationMatrix" );
    CCheck Normalized( "CQuaternion::CalcNormalized" );
    CCheck TwoVectors( "CQuaternion::FromTwoVectors" );
    CCheck MatrixAxisAngle( "CMatrix3f::FromAxisAngle" );
    CCheck QuaternionAxisAngle( "CQuaternion::FromAxisAngle" );
    CCheck NlerpQ( "Nlerp( CQuaternion, CQuaternion, float )" );
    CCheck Point4( "CMatrix4f::CalcTransformedPoint" );
    CCheck Direction4( "CMatrix4f::CalcTransformedDirection" );
    CCheck TransformQuaternion( "BuildTransform( T, CQuaternion, S )" );
    CCheck Determinant3( "CalcDeterminant( CMatrix3f )" );
    CCheck Inverse3( "CalcInverse( CMatrix3f )" );
    CCheck Normalized3( "CVector3f::CalcNormalized" );
    CCheck Lerp3( "Lerp( CVector3f, CVector3f, float )" );
    CCheck Dot4( "Dot( CVector4f, CVector4f )" );

    for ( long long n = 0; n < Count; ++n )
    {
        float A[16];
        float B[16];
        float C[16];
        float V[4];
        float Expected[16];
        float Actual[16];
        DrawMatrix4( Stream, A );
        DrawMatrix4( Stream, B );
        // V has several uses below: a 4-vector, a point or translation by its first three floats,
        // a scalar by V[0], and a blend factor or an angle by V[3].
        DrawFloats( Stream, V, 4 );
        {
            float Near[16];
            DrawNeighbour( Stream, A, Near );
            for ( std::size_t p = 0; p < PathChecks.size(); ++p )
            {
                // The first path is both the reference for the others and, with p == 0, the one
                // checked against the plain forms. V[0] is the scalar of the kernels that take
                // one.
                PathChecks[p].Run( AllPaths[0], p == 0, A, B, Near, V, V[0] );
            }
        }
        // MA and MB are copies made before the quaternion block writes into A, so the library's
        // operands and the reference's are the same draws up to that point.
        const CMatrix4f MA = Make<CMatrix4f>( A );
        const CMatrix4f MB = Make<CMatrix4f>( B );
        const float* const Two[] = { A, B };
        const int Sizes16[] = { 16, 16, 16 };

        // The public operators are compared with the plain forms directly, not through the scalar
        // kernels, so a fault in choosing a kernel or in passing its arguments also shows.
        RefMultiply4( A, B, Expected );
        Unpack( MA * MB, Actual );
        Product4.Compare( Expected, Actual, 16, Two, Sizes16, 2 );

        {
            RefMultiply4Vector( A, V, Expected );
            Unpack( MA * Make<CVector4f>( V ), Actual );
            const float* const Inputs[] = { A, V };
            const int Sizes[] = { 16, 4 };
            Vector4.Compare( Expected, Actual, 4, Inputs, Sizes, 2 );
        }
        {
            const float* const Inputs[] = { A, V };
            const int Sizes[] = { 16, 3 };
            RefTransform4( A, V, 1.0f, Expected );
            Unpack( MA.CalcTransformedPoint( Make<CVector3f>( V ) ), Actual );
            Point4.Compare( Expected, Actual, 3, Inputs, Sizes, 2 );
            RefTransform4( A, V, 0.0f, Expected );
            Unpack( MA.CalcTransformedDirection( Make<CVector3f>( V ) ), Actual );
            Direction4.Compare( Expected, Actual, 3, Inputs, Sizes, 2 );
        }
        {
            RefMultiply4Scalar( A, V[0], Expected );
            Unpack( MA * V[0], Actual );
            const float* const Inputs[] = { A, V };
            const int Sizes[] = { 16, 1 };
            Scalar4.Compare( Expected, Actual, 16, Inputs, Sizes, 2 );
        }

        RefTranspose4( A, Expected );
        Unpack( MA.CalcTranspose(), Actual );
        Transpose4.Compare( Expected, Actual, 16, Two, Sizes16, 1 );

        Expected[0] = RefDeterminant4( A );
        Actual[0] = CalcDeterminant( MA );
        Determinant4.Compare( Expected, Actual, 1, Two, Sizes16, 1 );

        RefInverse4( A, Expected );
        Unpack( CalcInverse( MA ), Actual );
        Inverse4.Compare( Expected, Actual, 16, Two, Sizes16, 1 );

        {
            // The out-parameter starts as B: on a false result it must still be B.
            const float Determinant = RefDeterminant4( A );
            // The decision uses the determinant from the minors, as CalcDeterminant does, and not
            // the one RefInverse4 forms on its way. The comparison is strict, and a NaN
            // determinant counts as not invertible.
            const bool ExpectedResult = std::fabs( Determinant ) > tesk::AlmostEqualTolerance;
            if ( ExpectedResult )
            {
                RefInverse4( A, Expected );
            }
            else
            {
                std::memcpy( Expected, B, sizeof( B ) );
            }
            CMatrix4f Inverse = MB;
            const bool ActualResult = CalcInverseWithCheck( MA, Inverse );
            Unpack( Inverse, Actual );
            // The returned bool travels as a seventeenth float, so one comparison covers the
            // answer and the matrix together. A right matrix with a wrong return value counts as
            // different.
            float ExpectedAll[17];
            float ActualAll[17];
            std::memcpy( ExpectedAll, Expected, sizeof( Expected ) );
            std::memcpy( ActualAll, Actual, sizeof( Actual ) );
            ExpectedAll[16] = ExpectedResult ? 1.0f : 0.0f;
            ActualAll[16] = ActualResult ? 1.0f : 0.0f;
            InverseWithCheck4.Compare( ExpectedAll, ActualAll, 17, Two, Sizes16, 2 );
        }
        {
            RefBuildTransform( V, A, B, Expected );
            Unpack( CMatrix4f::BuildTransform( Make<CVector3f>( V ), MA, Make<CVector3f>( B ) ), Actual );
            const float* const Inputs[] = { V, A, B };
            const int Sizes[] = { 3, 16, 3 };
            TransformVector.Compare( Expected, Actual, 16, Inputs, Sizes, 3 );
        }
        {
            RefBuildTransform( V, A, B[0], Expected );
            Unpack( CMatrix4f::BuildTransform( Make<CVector3f>( V ), MA, B[0] ), Actual );
            const float* const Inputs[] = { V, A, B };
            const int Sizes[] = { 3, 16, 1 };
            TransformScalar.Compare( Expected, Actual, 16, Inputs, Sizes, 3 );
        }
        {
            DrawMatrix4( Stream, C );
            float TR[16];
            // The order is ( T * R ) * S. T * ( R * S ) is equal in exact arithmetic but rounds
            // differently.
            RefMultiply4( A, B, TR );
            RefMultiply4( TR, C, Expected );
            Unpack( CMatrix4f::BuildTransform( MA, MB, Make<CMatrix4f>( C ) ), Actual );
            const float* const Inputs[] = { A, B, C };
            TransformMatrices.Compare( Expected, Actual, 16, Inputs, Sizes16, 3 );
        }
        {
            // C, drawn as the scale matrix above, is overwritten with a neighbour of A; the
            // earlier comparison is finished with it by now.
            DrawNeighbour( Stream, A, C );
            Expected[0] = RefAlmostEqual4( A, C ) ? 1.0f : 0.0f;
            Actual[0] = AlmostEqual( MA, Make<CMatrix4f>( C ) ) ? 1.0f : 0.0f;
            const float* const Inputs[] = { A, C };
            AlmostEqual4.Compare( Expected, Actual, 1, Inputs, Sizes16, 2 );
        }
        {
            // 3x3 operands from the first nine elements of the 4x4 draws.
            RefMultiply3( A, B, Expected );
            Unpack( Make<CMatrix3f>( A ) * Make<CMatrix3f>( B ), Actual );
            const int Sizes[] = { 9, 9 };
            Product3.Compare( Expected, Actual, 9, Two, Sizes, 2 );

            RefMultiply3Vector( A, V, Expected );
            Unpack( Make<CMatrix3f>( A ) * Make<CVector3f>( V ), Actual );
            const float* const Inputs[] = { A, V };
            const int VectorSizes[] = { 9, 3 };
            Vector3.Compare( Expected, Actual, 3, Inputs, VectorSizes, 2 );

            Expected[0] = RefDeterminant3( A );
            Actual[0] = CalcDeterminant( Make<CMatrix3f>( A ) );
            Determinant3.Compare( Expected, Actual, 1, Two, Sizes, 1 );
            RefInverse3( A, Expected );
            Unpack( CalcInverse( Make<CMatrix3f>( A ) ), Actual );
            Inverse3.Compare( Expected, Actual, 9, Two, Sizes, 1 );
        }
        {
            // Vectors from the draws: V, and B's columns.
            const float* const Inputs[] = { V, B + 4, B };
            const int Sizes[] = { 3, 3, 1 };
            // Normalization has one input and Lerp three, so the shared list is printed with a
            // count of 1 or 3.
            RefNormalized3( V, Expected );
            Unpack( Make<CVector3f>( V ).CalcNormalized(), Actual );
            Normalized3.Compare( Expected, Actual, 3, Inputs, Sizes, 1 );
            RefLerp3( V, B + 4, B[0], Expected );
            Unpack( Lerp( Make<CVector3f>( V ), Make<CVector3f>( B + 4 ), B[0] ), Actual );
            Lerp3.Compare( Expected, Actual, 3, Inputs, Sizes, 3 );
            const float* const DotInputs[] = { V, B + 8 };
            const int DotSizes[] = { 4, 4 };
            // The documented order of the sum, x and y first and w last.
            Expected[0] = ( ( V[0] * B[8] + V[1] * B[9] ) + V[2] * B[10] ) + V[3] * B[11];
            Actual[0] = Dot( Make<CVector4f>( V ), Make<CVector4f>( B + 8 ) );
            Dot4.Compare( Expected, Actual, 1, DotInputs, DotSizes, 2 );
        }
        {
            // Quaternions from the columns of the draws: unit rotations, identities, specials.
            float* q = A + 4 * Stream.Below( 4 );
            if ( Stream.Below( 4 ) == 0 )
            {
                DrawRotation( Stream, q );
            }
            const float* r = B + 4 * Stream.Below( 4 );
            RefQuaternionProduct( q, r, Expected );
            Unpack( Make<CQuaternion>( q ) * Make<CQuaternion>( r ), Actual );
            const float* const Inputs[] = { q, r };
            const int Sizes[] = { 4, 4 };
            ProductQ.Compare( Expected, Actual, 4, Inputs, Sizes, 2 );

            RefRotatedVector( q, V, Expected );
            Unpack( Make<CQuaternion>( q ).CalcRotatedVector( Make<CVector3f>( V ) ), Actual );
            const float* const RotateInputs[] = { q, V };
            const int RotateSizes[] = { 4, 3 };
            Rotate.Compare( Expected, Actual, 3, RotateInputs, RotateSizes, 2 );

            RefRotationMatrix( q, Expected );
            Unpack( Make<CQuaternion>( q ).CalcRotationMatrix(), Actual );
            RotationMatrix.Compare( Expected, Actual, 9, Inputs, Sizes, 1 );

            // As CMatrix4f( q's rotation matrix ) to the vector form, T from V and S from r.
            {
                // The 3x3 matrix is widened to the 4x4 form that RefBuildTransform expects:
                // columns move from a stride of 3 to a stride of 4, the bottom row stays zero and
                // the corner is 1. Expected serves as scratch space for the rotation before it
                // receives the real result.
                float Rotation[16] = {};
                RefRotationMatrix( q, Expected );
                for ( int c = 0; c < 3; ++c )
                {
                    std::memcpy( Rotation + 4 * c, Expected + 3 * c, 3 * sizeof( float ) );
                }
                Rotation[15] = 1.0f;
                RefBuildTransform( V, Rotation, r, Expected );
                Unpack( CMatrix4f::BuildTransform( Make<CVector3f>( V ), Make<CQuaternion>( q ), Make<CVector3f>( r ) ),
                        Actual );
                const float* const TransformInputs[] = { V, q, r };
                const int TransformSizes[] = { 3, 4, 3 };
                TransformQuaternion.Compare( Expected, Actual, 16, TransformInputs, TransformSizes, 3 );
            }

            RefNormalized( r, Expected );
            Unpack( Make<CQuaternion>( r ).CalcNormalized(), Actual );
            // Inputs + 1 skips q, so a difference prints r, the quaternion that was normalized.
            Normalized.Compare( Expected, Actual, 4, Inputs + 1, Sizes, 1 );

            // From and To: sometimes parallel or opposite, scaled copies of each other.
            float To[3] = { r[0], r[1], r[2] };
            // Independent draws are hardly ever parallel. Scaled copies of V reach the branches
            // for opposite vectors when the scale is negative, and the small-angle end of the
            // normal branch when it is positive.
            if ( Stream.Below( 4 ) == 0 )
            {
                const float Scale = Stream.Below( 2 ) ? -Draw( Stream, Moderate ) : Draw( Stream, Moderate );
                for ( int i = 0; i < 3; ++i )
                {
                    To[i] = V[i] * Scale;
                }
            }
            RefFromTwoVectors( V, To, Expected );
            Unpack( CQuaternion::FromTwoVectors( Make<CVector3f>( V ), Make<CVector3f>( To ) ), Actual );
            const float* const TwoInputs[] = { V, To };
            const int TwoSizes[] = { 3, 3 };
            TwoVectors.Compare( Expected, Actual, 4, TwoInputs, TwoSizes, 2 );

            // Sometimes the same pair negated, sometimes T in [0, 1].
            float Far[4] = { r[0], r[1], r[2], r[3] };
            // Far = -q makes the dot product negative for any ordinary q, so the sign flip is
            // taken. The blend is then q * ( 1 - T ) + q * T, which normalizes to q or very near
            // it.
            if ( Stream.Below( 4 ) == 0 )
            {
                for ( int i = 0; i < 4; ++i )
                {
                    Far[i] = -q[i];
                }
            }
            // Half the time a uniform value is mapped from around zero into the range 0 to 1;
            // otherwise T is V[3], which may be large, infinite or NaN.
            const float T = Stream.Below( 2 ) ? Draw( Stream, Uniform ) * 0.5f + 0.5f : V[3];
            RefNlerp( q, Far, T, Expected );
            Unpack( Nlerp( Make<CQuaternion>( q ), Make<CQuaternion>( Far ), T ), Actual );
            const float* const NlerpInputs[] = { q, Far, &T };
            const int NlerpSizes[] = { 4, 4, 1 };
            NlerpQ.Compare( Expected, Actual, 4, NlerpInputs, NlerpSizes, 3 );
        }
        {
            // Axes from the vector parts of rotations with angles in [-2 pi, 2 pi), or any floats.
            float Axis[3] = { V[0], V[1], V[2] };
            float Angle = V[3];
            if ( Stream.Below( 2 ) == 0 )
            {
                float q[4];
                DrawRotation( Stream, q );
                // The first three elements of a unit quaternion, so the axis has a length of at
                // most about 1 and usually less. It keeps the values ordinary without making the
                // axis a unit vector.
                std::memcpy( Axis, q, sizeof Axis );
                Angle = Draw( Stream, Uniform ) * 0x1.921fb6p+2f;
            }
            const float* const Inputs[] = { Axis, &Angle };
            const int Sizes[] = { 3, 1 };
            RefMatrixFromAxisAngle( Axis, Angle, Expected );
            Unpack( CMatrix3f::FromAxisAngle( Make<CVector3f>( Axis ), Angle ), Actual );
            MatrixAxisAngle.Compare( Expected, Actual, 9, Inputs, Sizes, 2 );
            RefQuaternionFromAxisAngle( Axis, Angle, Expected );
            Unpack( CQuaternion::FromAxisAngle( Make<CVector3f>( Axis ), Angle ), Actual );
            QuaternionAxisAngle.Compare( Expected, Actual, 4, Inputs, Sizes, 2 );
        }
    }

    // Batch trials are far dearer than single inputs, as each runs many layouts on each set: the
    // default million inputs makes 1000 trials. The minimum of 100 keeps small runs going through
    // the 20 fixed counts and some random ones.
    bool Passed = CheckBatchForms( Stream, std::max( 100LL, Count / 1000 ) );
    for ( const CPathChecks& Checks : PathChecks )
    {
        // The report is called before && looks at Passed, so a failed batch check does not
        // suppress the lines that follow.
        Passed = Checks.Report() && Passed;
    }
    // The order here is the order of the printed lines and has no other effect.
    for ( const CCheck* Check : { &Product4,
                                  &Vector4,
                                  &Scalar4,
                                  &Transpose4,
                                  &Determinant4,
                                  &Inverse4,
                                  &InverseWithCheck4,
                                  &TransformVector,
                                  &TransformScalar,
                                  &TransformMatrices,
                                  &AlmostEqual4,
                                  &Product3,
                                  &Vector3,
                                  &ProductQ,
                                  &Rotate,
                                  &RotationMatrix,
                                  &Normalized,
                                  &TwoVectors,
                                  &MatrixAxisAngle,
                                  &QuaternionAxisAngle,
                                  &NlerpQ,
                                  &Point4,
                                  &Direction4,
                                  &TransformQuaternion,
                                  &Determinant3,
                                  &Inverse3,
                                  &Normalized3,
                                  &Lerp3,
                                  &Dot4 } )
    {
        Passed = Check->Report() && Passed;
    }
    std::printf( Passed ? "every kernel and operation bit-identical to the scalar forms\n"
                        : "FAILED: results differ from the scalar forms\n" );
    // The exit code carries the verdict of the batch forms, the kernels and the public operations
    // together; a single difference in one of them makes it 1.
    return Passed ? 0 : 1;
}
