// The comparisons' and the checked inverse's promises, for every float input (NaN, infinities,
// -0 and denormals included):
// - AlmostEqual is false whenever a NaN is involved, and symmetric in its two arguments;
// - each composite AlmostEqual is the element test applied to every element;
// - CalcInverseWithCheck returns true exactly when |CalcDeterminant| > 1e-5, then writes
//   CalcInverse's result, and never writes its out-parameter when it returns false.
#include "FuzzInput.h"

#include <tesk_core/Matrix3f.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Vector.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// The element test written out: |A - B| <= Tolerance, false for a NaN difference.
bool ElementPasses( float A, float B, float Tolerance )
{
    const float Difference = std::fabs( A - B );
    return !std::isnan( Difference ) && !std::isnan( Tolerance ) && Difference <= Tolerance;
}

template <std::size_t N>
bool AllPass( const float ( &A )[N], const float ( &B )[N] )
{
    bool Pass = true;
    for ( std::size_t Index = 0; Index < N; ++Index )
    {
        Pass = Pass && ElementPasses( A[Index], B[Index], tesk::AlmostEqualTolerance );
    }
    return Pass;
}

template <std::size_t N>
bool AnyNaN( const float ( &Values )[N] )
{
    for ( float Value : Values )
    {
        if ( std::isnan( Value ) )
        {
            return true;
        }
    }
    return false;
}

// Elements taken from the input as raw bits, or, by a mode byte, as the second operand's
// elements nudged by a few units in the last place, so that pairs near the tolerance and
// equal pairs are common.
template <std::size_t N>
void TakePair( CFuzzInput& Input, float ( &A )[N], float ( &B )[N] )
{
    const std::uint8_t Mode = Input.TakeByte();
    for ( std::size_t Index = 0; Index < N; ++Index )
    {
        A[Index] = Input.TakeFloat();
        if ( ( Mode & 1 ) == 0 )
        {
            B[Index] = Input.TakeFloat();
            continue;
        }
        const std::int8_t Step = static_cast<std::int8_t>( Input.TakeByte() );
        B[Index] = A[Index] + static_cast<float>( Step ) * ( tesk::AlmostEqualTolerance / 16.0f );
    }
}

void CheckScalar( CFuzzInput& Input )
{
    const float A = Input.TakeFloat();
    const float B = Input.TakeFloat();
    const float Tolerance = ( Input.TakeByte() & 1 ) != 0 ? tesk::AlmostEqualTolerance : Input.TakeFloat();
    const bool Result = AlmostEqual( A, B, Tolerance );
    TESK_FUZZ_CHECK( Result == AlmostEqual( B, A, Tolerance ) );
    TESK_FUZZ_CHECK( Result == ElementPasses( A, B, Tolerance ) );
    if ( std::isnan( A ) || std::isnan( B ) )
    {
        TESK_FUZZ_CHECK( !Result );
    }
}

// The promises of one two-argument AlmostEqual, given the elements it compares.
template <typename T, std::size_t N>
void CheckComparison( const T& A, const T& B, const float ( &ElementsA )[N], const float ( &ElementsB )[N] )
{
    const bool Result = AlmostEqual( A, B );
    TESK_FUZZ_CHECK( Result == AlmostEqual( B, A ) );
    TESK_FUZZ_CHECK( Result == AllPass( ElementsA, ElementsB ) );
    TESK_FUZZ_CHECK( !( Result && ( AnyNaN( ElementsA ) || AnyNaN( ElementsB ) ) ) );
}

void CheckVectors( CFuzzInput& Input )
{
    float A[4];
    float B[4];
    TakePair( Input, A, B );
    const float A3[3] = { A[0], A[1], A[2] };
    const float B3[3] = { B[0], B[1], B[2] };
    CheckComparison( CVector3f( A[0], A[1], A[2] ), CVector3f( B[0], B[1], B[2] ), A3, B3 );
    CheckComparison( CVector4f( A[0], A[1], A[2], A[3] ), CVector4f( B[0], B[1], B[2], B[3] ), A, B );
}

void CheckMatrices( CFuzzInput& Input )
{
    CMatrix3f A3;
    CMatrix3f B3;
    TakePair( Input, A3.m, B3.m );
    CheckComparison( A3, B3, A3.m, B3.m );

    CMatrix4f A4;
    CMatrix4f B4;
    TakePair( Input, A4.m, B4.m );
    CheckComparison( A4, B4, A4.m, B4.m );
}

void CheckInverseWithCheck( CFuzzInput& Input )
{
    CMatrix4f M;
    const std::uint8_t Mode = Input.TakeByte();
    for ( float& Element : M.m )
    {
        // Small integers make exactly singular matrices and determinants near the threshold common.
        Element = ( Mode & 1 ) != 0 ? static_cast<float>( static_cast<std::int8_t>( Input.TakeByte() ) % 5 )
                                    : Input.TakeFloat();
    }
    if ( ( Mode & 2 ) != 0 )
    {
        // Scale towards the threshold: a determinant of k * 2^-20 lands on both sides of 1e-5.
        for ( float& Element : M.m )
        {
            Element *= 0x1p-5f;
        }
    }
    CMatrix4f Inverse;
    for ( float& Element : Inverse.m )
    {
        Element = Input.TakeFloat();
    }
    unsigned char Before[sizeof( CMatrix4f )];
    std::memcpy( Before, &Inverse, sizeof Before );

    const bool Written = CalcInverseWithCheck( M, Inverse );
    const float Determinant = CalcDeterminant( M );
    TESK_FUZZ_CHECK( Written == ( std::fabs( Determinant ) > tesk::AlmostEqualTolerance ) );
    if ( Written )
    {
        const CMatrix4f Expected = CalcInverse( M );
        TESK_FUZZ_CHECK( std::memcmp( &Inverse, &Expected, sizeof Expected ) == 0 );
    }
    else
    {
        TESK_FUZZ_CHECK( std::memcmp( &Inverse, Before, sizeof Before ) == 0 );
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput( const std::uint8_t* Data, std::size_t Size )
{
    CFuzzInput Input( Data, Size );
    while ( !Input.IsEmpty() )
    {
        switch ( Input.TakeByte() % 4 )
        {
        case 0:
            CheckScalar( Input );
            break;
        case 1:
            CheckVectors( Input );
            break;
        case 2:
            CheckMatrices( Input );
            break;
        default:
            CheckInverseWithCheck( Input );
            break;
        }
    }
    return 0;
}
