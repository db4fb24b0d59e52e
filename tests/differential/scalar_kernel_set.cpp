// The scalar forms as a kernel set, compiled as the library compiles its baseline set
// (tesk_core/src/Matrix4f.cpp), for the checks alone: on a build whose baseline is a vector set
// nothing else runs the batch forms' element-by-element passes on the scalar forms, and the
// compiler treats that code differently (clang's SLP vectoriser turns the scalar forms into
// vector code on SIMD128).
#include "BatchLoops.h"
#include "tesk_core/Matrix4f.h"
#include "tesk_core/impl/KernelSets.h"
#include "tesk_core/impl/Scalar.h"

#if defined( _MSC_VER ) && !defined( __clang__ )
#define TESK_FLATTEN
#else
// As the library's baseline set: each batch form with its kernel inlined.
#define TESK_FLATTEN __attribute__( ( flatten ) )
#endif

namespace
{

using tesk::CMatrix4f;
using tesk::CVector4f;

CMatrix4f Product( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    CMatrix4f Result;
    tesk::scalar::Multiply4x4( A.m, B.m, Result.m );
    return Result;
}

CMatrix4f ScalarProduct( const CMatrix4f& M, float S ) noexcept
{
    CMatrix4f Result;
    tesk::scalar::Multiply4x4Scalar( M.m, S, Result.m );
    return Result;
}

CMatrix4f Inverse( const CMatrix4f& M ) noexcept
{
    CMatrix4f Result;
    tesk::scalar::Inverse4x4( M.m, Result.m );
    return Result;
}

float Determinant( const CMatrix4f& M ) noexcept
{
    return tesk::scalar::Determinant4x4( M.m );
}

bool AlmostEqual( const CMatrix4f& A, const CMatrix4f& B ) noexcept
{
    return tesk::scalar::AlmostEqual4x4( A.m, B.m, tesk::AlmostEqualTolerance );
}

TESK_FLATTEN void MultiplyArrays( const CMatrix4f* A, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept
{
    tesk::batch::MultiplyArrays<tesk::scalar::Multiply4x4>( A, B, Out, Count );
}

TESK_FLATTEN void MultiplyByMatrix( const CMatrix4f& M, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept
{
    tesk::batch::ByMatrix<tesk::scalar::Multiply4x4>( M, B, Out, Count );
}

TESK_FLATTEN void Transform( const CMatrix4f& M, const CVector4f* V, CVector4f* Out, std::size_t Count ) noexcept
{
    tesk::batch::ByMatrix<tesk::scalar::Multiply4x4Vector>( M, V, Out, Count );
}

TESK_FLATTEN void Invert( const CMatrix4f* M, CMatrix4f* Out, std::size_t Count ) noexcept
{
    tesk::batch::InvertArray<tesk::scalar::Inverse4x4>( M, Out, Count );
}

constexpr tesk::SKernelSet ScalarKernels = {
    "scalar",    Product,        ScalarProduct,    Inverse,   Determinant,
    AlmostEqual, MultiplyArrays, MultiplyByMatrix, Transform, Invert,
};

} // namespace

const tesk::SKernelSet& tesk::GetScalarKernelSet() noexcept
{
    return ScalarKernels;
}
