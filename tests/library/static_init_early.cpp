// Every out-of-line 4x4 operation and batch form called from a static initialiser that runs
// before the library's own (init_priority 101 against the default 65535), that is before the
// library has chosen its kernels: a game's global objects may compute with matrices. Only then
// GetKernelName(), whose answer must stay the one of the whole run.
#include "static_init.h"

#include <tesk_core/Batch.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Random.h>

#include <cstring>

namespace early
{

SResults gResults;

namespace
{

template <std::size_t Size>
void Store( float ( &Out )[Size], const float* Values )
{
    std::memcpy( Out, Values, sizeof Out );
}

struct CEarlyCalls
{
    CEarlyCalls() noexcept
    {
        tesk::CMatrix4f A[Count];
        tesk::CMatrix4f B[Count];
        tesk::CVector4f V[Count];
        tesk::CRandom Random( 0x57A71C00u, 0u );
        for ( std::size_t i = 0; i < Count; ++i )
        {
            for ( std::size_t j = 0; j < 16; ++j )
            {
                A[i].m[j] = Random.NextFloat() * 4.0f - 2.0f;
                B[i].m[j] = Random.NextFloat() * 4.0f - 2.0f;
            }
            V[i] = tesk::CVector4f( Random.NextFloat(), Random.NextFloat() - 0.5f, Random.NextFloat() * 8.0f, 1.0f );
        }
        const tesk::CMatrix4f Product = A[0] * B[0];
        const tesk::CMatrix4f ScalarProduct = A[0] * 1.5f;
        const tesk::CMatrix4f Inverse = tesk::CalcInverse( A[0] );
        const float Determinant = tesk::CalcDeterminant( A[0] );
        const bool AlmostEqualSelf = tesk::AlmostEqual( A[0], A[0] );
        const bool AlmostEqualOther = tesk::AlmostEqual( A[0], B[0] );
        tesk::CMatrix4f Products[Count];
        tesk::CMatrix4f ProductsByMatrix[Count];
        tesk::CVector4f Transformed[Count];
        tesk::CMatrix4f Inverses[Count];
        tesk::Multiply( A, B, Products, Count );
        tesk::Multiply( A[1], B, ProductsByMatrix, Count );
        tesk::Transform( A[2], V, Transformed, Count );
        tesk::Invert( B, Inverses, Count );

        SResults& R = gResults;
        for ( std::size_t i = 0; i < Count; ++i )
        {
            Store( R.A[i], A[i].m );
            Store( R.B[i], B[i].m );
            Store( R.V[i], &V[i].x );
            Store( R.Products[i], Products[i].m );
            Store( R.ProductsByMatrix[i], ProductsByMatrix[i].m );
            Store( R.Transformed[i], &Transformed[i].x );
            Store( R.Inverses[i], Inverses[i].m );
        }
        Store( R.Product, Product.m );
        Store( R.ScalarProduct, ScalarProduct.m );
        Store( R.Inverse, Inverse.m );
        R.Determinant = Determinant;
        R.AlmostEqualSelf = AlmostEqualSelf;
        R.AlmostEqualOther = AlmostEqualOther;
        R.KernelName = tesk::GetKernelName();
        R.Ran = true;
    }
};

#if defined( _MSC_VER ) && !defined( __clang__ )
// cl runs the "lib" segment before the objects of the program's own units.
#pragma init_seg( lib )
CEarlyCalls gEarlyCalls;
#else
CEarlyCalls gEarlyCalls __attribute__( ( init_priority( 101 ) ) );
#endif

} // namespace

} // namespace early
