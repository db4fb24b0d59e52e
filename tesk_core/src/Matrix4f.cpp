#include "tesk_core/Matrix4f.h"

#include <cmath>

CMatrix4f operator*( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    const float* a = A.m;
    const float* b = B.m;
    CMatrix4f Result;
    float* m = Result.m;
    m[0] = a[0] * b[0] + a[4] * b[1] + a[8] * b[2] + a[12] * b[3];
    m[1] = a[1] * b[0] + a[5] * b[1] + a[9] * b[2] + a[13] * b[3];
    m[2] = a[2] * b[0] + a[6] * b[1] + a[10] * b[2] + a[14] * b[3];
    m[3] = a[3] * b[0] + a[7] * b[1] + a[11] * b[2] + a[15] * b[3];
    m[4] = a[0] * b[4] + a[4] * b[5] + a[8] * b[6] + a[12] * b[7];
    m[5] = a[1] * b[4] + a[5] * b[5] + a[9] * b[6] + a[13] * b[7];
    m[6] = a[2] * b[4] + a[6] * b[5] + a[10] * b[6] + a[14] * b[7];
    m[7] = a[3] * b[4] + a[7] * b[5] + a[11] * b[6] + a[15] * b[7];
    m[8] = a[0] * b[8] + a[4] * b[9] + a[8] * b[10] + a[12] * b[11];
    m[9] = a[1] * b[8] + a[5] * b[9] + a[9] * b[10] + a[13] * b[11];
    m[10] = a[2] * b[8] + a[6] * b[9] + a[10] * b[10] + a[14] * b[11];
    m[11] = a[3] * b[8] + a[7] * b[9] + a[11] * b[10] + a[15] * b[11];
    m[12] = a[0] * b[12] + a[4] * b[13] + a[8] * b[14] + a[12] * b[15];
    m[13] = a[1] * b[12] + a[5] * b[13] + a[9] * b[14] + a[13] * b[15];
    m[14] = a[2] * b[12] + a[6] * b[13] + a[10] * b[14] + a[14] * b[15];
    m[15] = a[3] * b[12] + a[7] * b[13] + a[11] * b[14] + a[15] * b[15];
    return Result;
}

CMatrix4f operator*( const CMatrix4f& M, float S ) noexcept
{
    CMatrix4f Result;
    Result.m[0] = M.m[0] * S;
    Result.m[1] = M.m[1] * S;
    Result.m[2] = M.m[2] * S;
    Result.m[3] = M.m[3] * S;
    Result.m[4] = M.m[4] * S;
    Result.m[5] = M.m[5] * S;
    Result.m[6] = M.m[6] * S;
    Result.m[7] = M.m[7] * S;
    Result.m[8] = M.m[8] * S;
    Result.m[9] = M.m[9] * S;
    Result.m[10] = M.m[10] * S;
    Result.m[11] = M.m[11] * S;
    Result.m[12] = M.m[12] * S;
    Result.m[13] = M.m[13] * S;
    Result.m[14] = M.m[14] * S;
    Result.m[15] = M.m[15] * S;
    return Result;
}

float CalcDeterminant( const CMatrix4f& M ) noexcept
{
    const float* m = M.m;
    const float a0 = m[0] * m[5] - m[1] * m[4];
    const float a1 = m[0] * m[6] - m[2] * m[4];
    const float a2 = m[0] * m[7] - m[3] * m[4];
    const float a3 = m[1] * m[6] - m[2] * m[5];
    const float a4 = m[1] * m[7] - m[3] * m[5];
    const float a5 = m[2] * m[7] - m[3] * m[6];
    const float b0 = m[8] * m[13] - m[9] * m[12];
    const float b1 = m[8] * m[14] - m[10] * m[12];
    const float b2 = m[8] * m[15] - m[11] * m[12];
    const float b3 = m[9] * m[14] - m[10] * m[13];
    const float b4 = m[9] * m[15] - m[11] * m[13];
    const float b5 = m[10] * m[15] - m[11] * m[14];
    return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
}

CMatrix4f CalcInverse( const CMatrix4f& M ) noexcept
{
    const float* m = M.m;
    // 2x2 minors: aK of columns 0-1, bK of columns 2-3, over the row pairs
    // (0,1), (0,2), (0,3), (1,2), (1,3), (2,3). Each cofactor expands along its one remaining
    // column from the other pair, with the cofactor's sign carried by the terms.
    const float a0 = m[0] * m[5] - m[1] * m[4];
    const float a1 = m[0] * m[6] - m[2] * m[4];
    const float a2 = m[0] * m[7] - m[3] * m[4];
    const float a3 = m[1] * m[6] - m[2] * m[5];
    const float a4 = m[1] * m[7] - m[3] * m[5];
    const float a5 = m[2] * m[7] - m[3] * m[6];
    const float b0 = m[8] * m[13] - m[9] * m[12];
    const float b1 = m[8] * m[14] - m[10] * m[12];
    const float b2 = m[8] * m[15] - m[11] * m[12];
    const float b3 = m[9] * m[14] - m[10] * m[13];
    const float b4 = m[9] * m[15] - m[11] * m[13];
    const float b5 = m[10] * m[15] - m[11] * m[14];

    CMatrix4f Result;
    float* Adj = Result.m;
    Adj[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    Adj[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    Adj[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    Adj[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
    Adj[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    Adj[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    Adj[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    Adj[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
    Adj[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    Adj[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    Adj[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    Adj[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
    Adj[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    Adj[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    Adj[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    Adj[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;

    // Expansion along column 0 of M, then one division for all sixteen.
    const float Determinant = m[0] * Adj[0] + m[1] * Adj[4] + m[2] * Adj[8] + m[3] * Adj[12];
    const float Reciprocal = 1.0f / Determinant;
    for( float& Element : Result.m )
    {
        Element *= Reciprocal;
    }
    return Result;
}

bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    for( int r = 0; r < 4; ++r )
    {
        for( int c = 0; c < 4; ++c )
        {
            const int i = 4 * c + r;
            if( !( std::fabs( A.m[i] - B.m[i] ) <= AlmostEqualTolerance ) )
            {
                return false;
            }
        }
    }
    return true;
}
