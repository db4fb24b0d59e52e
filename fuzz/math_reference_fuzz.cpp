// The 4x4 product, determinant and inverse against a double-precision reference, within
// rounding-error bounds derived for the float evaluation order.
//
// Domain: every element is 0 or has a magnitude in [2^-30, 2^30]. Then no product of two or
// four elements overflows or underflows, so the float error is rounding only, plus a tiny
// absolute term where a cancelled sum becomes subnormal. With u = 2^-24 and
// g(n) = n u / (1 - n u) (Higham, "Accuracy and Stability of Numerical Algorithms", 3.1):
// - product, element (r, c): four products summed left to right, so
//     |P - P_ref| <= g(4) * sum_k |A(r, k) B(k, c)|;
// - determinant: the complementary-minor expansion holds each of the 24 terms of the Leibniz
//   sum exactly once, and each term passes through at most 10 roundings (2 in each minor, 1 for
//   their product, up to 5 additions), so
//     |det - det_ref| <= g(10) * per(|M|) + 2^-145,
//   where per(|M|) is the permanent of the element magnitudes (the sum of the 24 |terms|);
// - inverse: each cofactor is three element-times-minor terms, at most 5 roundings, so
//   |cof error| <= g(5) * P_ij + 2^-147 with P_ij the permanent of the 3x3 magnitudes; the
//   determinant from the first column of the adjugate adds at most 4 roundings on top, so its
//   relative error is k = (g(9) per(|M|) + 2^-145) / |det|; one reciprocal and one product add
//   g(2). For k <= 1/2 and |det| >= 2^-100 (so that 1/det cannot overflow) this gives
//     |Inv_ij - Inv_ref_ij| <= ( |cof_ij| (g(2) + k) + g(5) P_ij (1 + g(2)) ) / ((1 - k) |det|) + 2^-148.
// The double reference adds errors near 1e-15 relative, far below these bounds; each bound's
// coefficient is raised by 1e-14 to cover them. Inputs outside the bounds' conditions (k > 1/2,
// |det| < 2^-100, or an inverse element that might overflow) are not judged.
#include "FuzzInput.h"

#include <tesk_core/Matrix4f.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
constexpr double Unit = 0x1p-24;
constexpr double ReferenceSlack = 1e-14;

constexpr double Gamma( int N )
{
    return N * Unit / ( 1.0 - N * Unit ) + ReferenceSlack;
}

double At( const CMatrix4f& M, int Row, int Column )
{
    return static_cast<double>( M.m[4 * Column + Row] );
}

// An element in the domain: zero, a small integer (for exact cancellations and singular
// matrices) or a float with an exponent in [-30, 30], chosen by the mode bits.
float TakeElement( CFuzzInput& Input, std::uint8_t Mode )
{
    const std::uint8_t Kind = Input.TakeByte();
    if ( ( Mode & 1 ) != 0 )
    {
        return static_cast<float>( static_cast<int>( Kind % 9 ) - 4 );
    }
    if ( Kind < 16 )
    {
        return 0.0f;
    }
    const std::uint32_t Bits = Input.TakeWord();
    const int Exponent = static_cast<int>( Kind % 61 ) - 30;
    const float Mantissa = 1.0f + static_cast<float>( Bits & 0x7FFFFF ) * 0x1p-23f;
    const float Value = std::ldexp( Mantissa, Exponent );
    return ( Bits & 0x80000000u ) != 0 ? -Value : Value;
}

// Determinant and permanent of the 3x3 matrix left of M without row SkipRow and column
// SkipColumn, in double.
void Minor3( const CMatrix4f& M, int SkipRow, int SkipColumn, double& Determinant, double& Permanent )
{
    int Rows[3];
    int Columns[3];
    for ( int Index = 0, Row = 0, Column = 0; Index < 4; ++Index )
    {
        if ( Index != SkipRow )
        {
            Rows[Row++] = Index;
        }
        if ( Index != SkipColumn )
        {
            Columns[Column++] = Index;
        }
    }
    static const int Permutations[6][3] = {
        { 0, 1, 2 }, { 0, 2, 1 }, { 1, 0, 2 }, { 1, 2, 0 }, { 2, 0, 1 }, { 2, 1, 0 }
    };
    static const double Signs[6] = { 1, -1, -1, 1, 1, -1 };
    Determinant = 0.0;
    Permanent = 0.0;
    for ( int P = 0; P < 6; ++P )
    {
        double Term = 1.0;
        for ( int Row = 0; Row < 3; ++Row )
        {
            Term *= At( M, Rows[Row], Columns[Permutations[P][Row]] );
        }
        Determinant += Signs[P] * Term;
        Permanent += std::fabs( Term );
    }
}

void CheckProduct( const CMatrix4f& A, const CMatrix4f& B )
{
    const CMatrix4f P = A * B;
    for ( int Row = 0; Row < 4; ++Row )
    {
        for ( int Column = 0; Column < 4; ++Column )
        {
            double Reference = 0.0;
            double Magnitude = 0.0;
            for ( int K = 0; K < 4; ++K )
            {
                // A product of two floats is exact in double.
                Reference += At( A, Row, K ) * At( B, K, Column );
                Magnitude += std::fabs( At( A, Row, K ) * At( B, K, Column ) );
            }
            const double Error = std::fabs( At( P, Row, Column ) - Reference );
            TESK_FUZZ_CHECK( Error <= Gamma( 4 ) * Magnitude );
        }
    }
}

void CheckDeterminantAndInverse( const CMatrix4f& M )
{
    double Cofactors[4][4]; // Cofactors[Row][Column] of M
    double Permanents[4][4];
    for ( int Row = 0; Row < 4; ++Row )
    {
        for ( int Column = 0; Column < 4; ++Column )
        {
            Minor3( M, Row, Column, Cofactors[Row][Column], Permanents[Row][Column] );
            if ( ( Row + Column ) % 2 != 0 )
            {
                Cofactors[Row][Column] = -Cofactors[Row][Column];
            }
        }
    }
    double Determinant = 0.0;
    double Permanent = 0.0;
    for ( int Row = 0; Row < 4; ++Row )
    {
        Determinant += At( M, Row, 0 ) * Cofactors[Row][0];
        Permanent += std::fabs( At( M, Row, 0 ) ) * Permanents[Row][0];
    }

    const double DeterminantError = std::fabs( static_cast<double>( CalcDeterminant( M ) ) - Determinant );
    TESK_FUZZ_CHECK( DeterminantError <= Gamma( 10 ) * Permanent + 0x1p-145 );

    const double Relative = ( Gamma( 9 ) * Permanent + 0x1p-145 ) / std::fabs( Determinant );
    // A determinant below 2^-100 (found by this target: 1.3e-41 from elements near 2^-30) would
    // make the one reciprocal overflow, and the inverse is then inf or NaN by design.
    if ( !( Relative <= 0.5 ) || std::fabs( Determinant ) < 0x1p-100 )
    {
        return;
    }
    const CMatrix4f Inverse = CalcInverse( M );
    for ( int Row = 0; Row < 4; ++Row )
    {
        for ( int Column = 0; Column < 4; ++Column )
        {
            // Element (Row, Column) of the inverse is the cofactor at (Column, Row) over det.
            const double Cofactor = Cofactors[Column][Row];
            const double Reference = Cofactor / Determinant;
            const double Bound = ( std::fabs( Cofactor ) * ( Gamma( 2 ) + Relative ) +
                                   Gamma( 5 ) * Permanents[Column][Row] * ( 1.0 + Gamma( 2 ) ) ) /
                                     ( ( 1.0 - Relative ) * std::fabs( Determinant ) ) +
                                 0x1p-148;
            if ( std::fabs( Reference ) + Bound >= static_cast<double>( FLT_MAX ) / 2 )
            {
                continue;
            }
            const double Error = std::fabs( At( Inverse, Row, Column ) - Reference );
            TESK_FUZZ_CHECK( Error <= Bound );
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput( const std::uint8_t* Data, std::size_t Size )
{
    CFuzzInput Input( Data, Size );
    while ( !Input.IsEmpty() )
    {
        const std::uint8_t Mode = Input.TakeByte();
        CMatrix4f A;
        CMatrix4f B;
        for ( float& Element : A.m )
        {
            Element = TakeElement( Input, Mode );
        }
        for ( float& Element : B.m )
        {
            Element = TakeElement( Input, Mode >> 1 );
        }
        CheckProduct( A, B );
        CheckDeterminantAndInverse( A );
        CheckDeterminantAndInverse( B );
    }
    return 0;
}
