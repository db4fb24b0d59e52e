// The out-of-line 4x4 operations and the batch forms called from a static initialiser that runs
// before the library's choice of kernels (static_init_early.cpp) give the bits of the scalar
// forms, and GetKernelName() named there the kernels it names now. A kernel table that started
// empty would crash there; a choice that changed after the first GetKernelName() would show
// two names.
#include "FloatBits.h"
#include "static_init.h"

#include <tesk_core/Matrix4f.h>
#include <tesk_core/impl/Scalar.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

int gFailures = 0;

// Equal bits, every NaN counting as one value.
void ExpectSame( const char* What, const float* Got, const float* Expected, std::size_t Count )
{
    for ( std::size_t i = 0; i < Count; ++i )
    {
        if ( Bits( Got[i] ) != Bits( Expected[i] ) && !( std::isnan( Got[i] ) && std::isnan( Expected[i] ) ) )
        {
            std::printf( "FAIL: %s from a static initialiser: element %zu is 0x%08X, expected 0x%08X\n", What, i,
                         static_cast<unsigned>( Bits( Got[i] ) ), static_cast<unsigned>( Bits( Expected[i] ) ) );
            ++gFailures;
            return;
        }
    }
}

void Expect( const char* What, bool Condition )
{
    if ( !Condition )
    {
        std::printf( "FAIL: %s\n", What );
        ++gFailures;
    }
}

} // namespace

int main()
{
    using early::Count;
    const early::SResults& R = early::gResults;
    if ( !R.Ran )
    {
        std::printf( "FAIL: the early static initialiser did not run\n" );
        return 1;
    }
    float Expected[16];
    tesk::scalar::Multiply4x4( R.A[0], R.B[0], Expected );
    ExpectSame( "the 4x4 product", R.Product, Expected, 16 );
    tesk::scalar::Multiply4x4Scalar( R.A[0], 1.5f, Expected );
    ExpectSame( "the 4x4 matrix times a scalar", R.ScalarProduct, Expected, 16 );
    tesk::scalar::Inverse4x4( R.A[0], Expected );
    ExpectSame( "CalcInverse", R.Inverse, Expected, 16 );
    const float Determinant = tesk::scalar::Determinant4x4( R.A[0] );
    ExpectSame( "CalcDeterminant", &R.Determinant, &Determinant, 1 );
    Expect( "AlmostEqual of a 4x4 matrix and itself from a static initialiser: false", R.AlmostEqualSelf );
    Expect( "AlmostEqual of two different 4x4 matrices from a static initialiser: true",
            R.AlmostEqualOther == tesk::scalar::AlmostEqual4x4( R.A[0], R.B[0], tesk::AlmostEqualTolerance ) );
    for ( std::size_t i = 0; i < Count; ++i )
    {
        tesk::scalar::Multiply4x4( R.A[i], R.B[i], Expected );
        ExpectSame( "the batch product of arrays", R.Products[i], Expected, 16 );
        tesk::scalar::Multiply4x4( R.A[1], R.B[i], Expected );
        ExpectSame( "the batch product by one matrix", R.ProductsByMatrix[i], Expected, 16 );
        tesk::scalar::Multiply4x4Vector( R.A[2], R.V[i], Expected );
        ExpectSame( "the batch transform", R.Transformed[i], Expected, 4 );
        tesk::scalar::Inverse4x4( R.B[i], Expected );
        ExpectSame( "the batch inverse", R.Inverses[i], Expected, 16 );
    }
    const char* Now = tesk::GetKernelName();
    if ( std::strcmp( R.KernelName, Now ) != 0 )
    {
        std::printf( "FAIL: GetKernelName() gave \"%s\" in a static initialiser and gives \"%s\" now\n", R.KernelName,
                     Now );
        ++gFailures;
    }
    std::printf( "static initialiser: every 4x4 operation and batch form as the scalar forms, kernels \"%s\" "
                 "throughout: %d failures\n",
                 Now, gFailures );
    return gFailures == 0 ? 0 : 1;
}
