#include "tesk_core/Matrix4f.h"

#include <cmath>

CMatrix4f operator*( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Multiply4x4( A.m, B.m, Result.m );
    return Result;
}

CMatrix4f operator*( const CMatrix4f& M, float S ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Multiply4x4Scalar( M.m, S, Result.m );
    return Result;
}

float CalcDeterminant( const CMatrix4f& M ) noexcept
{
    return tesk::kernels::Determinant4x4( M.m );
}

CMatrix4f CalcInverse( const CMatrix4f& M ) noexcept
{
    CMatrix4f Result;
    tesk::kernels::Inverse4x4( M.m, Result.m );
    return Result;
}

bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return tesk::kernels::AlmostEqual4x4( A.m, B.m, tesk::AlmostEqualTolerance );
}
