// Slerp against the exact spherical interpolation (MPFR), and the round trip of
// CQuaternion::FromRotationMatrix through CalcRotationMatrix.
//
//   tesk_core_rotation_reference sample   a few seconds: every family of pairs below, a sample
//   tesk_core_rotation_reference sweep    the same families a hundred times larger
//
// Slerp's reference for floats A, B and T: B' = -B where Dot( A, B ) < 0 (the library's Dot: the
// choice of arc is part of the definition), theta the angle between A and B' computed as
// 2 atan2( |A/|A| - B'/|B'||, |A/|A| + B'/|B'|| ), and ( sin( (1 - T) theta ) A + sin( T theta ) B' )
// / sin( theta ) ((1 - T) A + T B' where theta is 0), at 160 bits. Every component must be within
// 2e-6 of it, for T in [-1, 2]. The families: independent random pairs; close pairs, turned
// apart by angles from 1 down to the float ulp, and pairs a few ulps apart; equal pairs; antipodal
// and nearly antipodal pairs; orthogonal pairs, whose Dot lies on either side of 0.
//
// The round trip: FromRotationMatrix( Q.CalcRotationMatrix() ) must be Q or -Q within 2e-6 in
// every component, over random rotations chosen to reach each of its four branches (trace > 0,
// and each diagonal element the largest), and rotations on the branches' borders.
//
// Prints each family's count, largest error and the case that gave it (for the exact checks, the
// cases not exact and the first of them); exits 1 on any failure.
#include "FloatBits.h"

#include <tesk_core/Quaternion.h>

#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr float Limit = 2e-6f;

// splitmix64: inputs of our own, independent of the library's sampler.
class CInputs
{
public:
    explicit CInputs( std::uint64_t Seed ) : m_State( Seed ) {}
    std::uint64_t NextWord()
    {
        std::uint64_t z = ( m_State += 0x9E3779B97F4A7C15ull );
        z = ( z ^ ( z >> 30 ) ) * 0xBF58476D1CE4E5B9ull;
        z = ( z ^ ( z >> 27 ) ) * 0x94D049BB133111EBull;
        return z ^ ( z >> 31 );
    }
    // Uniform in [0, 1), 53 bits.
    double NextUnit() { return static_cast<double>( NextWord() >> 11 ) * 0x1p-53; }
    double NextSigned() { return NextUnit() * 2.0 - 1.0; }
    // A uniformly distributed direction in 4D, normalised in double and rounded to floats: unit
    // within the float rounding, as a game's quaternions are.
    CQuaternion NextRotation()
    {
        for ( ;; )
        {
            const double v[4] = { NextSigned(), NextSigned(), NextSigned(), NextSigned() };
            const double n2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3];
            if ( n2 > 1e-4 && n2 <= 1.0 )
            {
                const double n = std::sqrt( n2 );
                return CQuaternion( static_cast<float>( v[0] / n ), static_cast<float>( v[1] / n ),
                                    static_cast<float>( v[2] / n ), static_cast<float>( v[3] / n ) );
            }
        }
    }

private:
    std::uint64_t m_State;
};

std::string Describe( const CQuaternion& Q )
{
    char Text[160];
    std::snprintf( Text, sizeof Text, "(%a, %a, %a, %a)", static_cast<double>( Q.vec4.x ),
                   static_cast<double>( Q.vec4.y ), static_cast<double>( Q.vec4.z ), static_cast<double>( Q.vec4.w ) );
    return Text;
}

// Largest error and the case that gave it, per family; Slerp's families keep T in [0, 1] and T
// outside it (extrapolation) apart.
struct SLargest
{
    std::uint64_t Count = 0;
    double Error = 0.0;
    std::string Case;
};

struct SFamily
{
    const char* Name;
    // A family of exact checks adds 0 for a case that holds and 1 for one that does not.
    bool Exact;
    SLargest Inside;
    SLargest Outside;
    std::uint64_t Failures = 0;
    explicit SFamily( const char* FamilyName, bool ExactChecks = false ) : Name( FamilyName ), Exact( ExactChecks ) {}
    void Add( double Error, const std::string& ( *Describe )(const void*), const void* Case, bool Extrapolated = false )
    {
        SLargest& Into = Extrapolated ? Outside : Inside;
        ++Into.Count;
        Failures += Error <= static_cast<double>( Limit ) ? 0u : 1u;
        // A NaN error counts as the worst.
        if ( !( Error <= Into.Error ) )
        {
            Into.Error = Error;
            Into.Case = Describe( Case );
        }
    }
};

int gFailedFamilies = 0;

void Report( const SFamily& Family )
{
    if ( Family.Exact )
    {
        const bool Passed = Family.Inside.Count > 0 && Family.Failures == 0;
        std::printf( "%s: %" PRIu64 " cases, %" PRIu64 " not exact%s\n", Family.Name, Family.Inside.Count,
                     Family.Failures, Passed ? "" : "  FAIL" );
        if ( Family.Failures > 0 )
        {
            std::printf( "    first: %s\n", Family.Inside.Case.c_str() );
        }
        if ( !Passed )
        {
            std::printf( "FAIL: %s: %s\n", Family.Name, Family.Inside.Count == 0 ? "no cases" : "cases not exact" );
            ++gFailedFamilies;
        }
        return;
    }
    bool Passed = Family.Inside.Count > 0;
    for ( const SLargest* Part : { &Family.Inside, &Family.Outside } )
    {
        if ( Part->Count == 0 )
        {
            continue;
        }
        const bool PartPassed = Part->Error <= static_cast<double>( Limit );
        Passed = Passed && PartPassed;
        const char* Range = Family.Outside.Count == 0 ? ""
                            : Part == &Family.Inside  ? ", T in [0, 1]"
                                                      : ", T in [-1, 0) and (1, 2]";
        std::printf( "%s%s: %" PRIu64 " cases, largest error %.3g%s\n    worst: %s\n", Family.Name, Range, Part->Count,
                     Part->Error, PartPassed ? "" : "  FAIL",
                     Part->Case.empty() ? "none, every case 0" : Part->Case.c_str() );
    }
    if ( !Passed )
    {
        std::printf( "FAIL: %s: %s\n", Family.Name, Family.Inside.Count == 0 ? "no cases" : "errors above 2e-6" );
        ++gFailedFamilies;
    }
}

// ---- Slerp ----

constexpr mpfr_prec_t Precision = 160;

class CSlerpReference
{
public:
    CSlerpReference()
    {
        for ( mpfr_t* v :
              { &m_Theta, &m_SinTheta, &m_T, &m_U, &m_Sa, &m_Sb, &m_X, &m_Y, &m_Na, &m_Nb, &m_Diff, &m_Sum } )
        {
            mpfr_init2( *v, Precision );
        }
        for ( int i = 0; i < 4; ++i )
        {
            mpfr_init2( m_A[i], Precision );
            mpfr_init2( m_B[i], Precision );
        }
    }
    ~CSlerpReference()
    {
        for ( mpfr_t* v :
              { &m_Theta, &m_SinTheta, &m_T, &m_U, &m_Sa, &m_Sb, &m_X, &m_Y, &m_Na, &m_Nb, &m_Diff, &m_Sum } )
        {
            mpfr_clear( *v );
        }
        for ( int i = 0; i < 4; ++i )
        {
            mpfr_clear( m_A[i] );
            mpfr_clear( m_B[i] );
        }
    }
    CSlerpReference( const CSlerpReference& ) = delete;
    CSlerpReference& operator=( const CSlerpReference& ) = delete;

    // The pair, with B' chosen by the library's Dot; theta from the normalised directions.
    void SetPair( const CQuaternion& A, const CQuaternion& B )
    {
        const bool Negate = Dot( A, B ) < 0.0f;
        const float* a = A.Components();
        const float* b = B.Components();
        for ( int i = 0; i < 4; ++i )
        {
            mpfr_set_flt( m_A[i], a[i], MPFR_RNDN );
            mpfr_set_flt( m_B[i], Negate ? -b[i] : b[i], MPFR_RNDN );
        }
        Norm( m_Na, m_A );
        Norm( m_Nb, m_B );
        mpfr_set_zero( m_Diff, 1 );
        mpfr_set_zero( m_Sum, 1 );
        for ( int i = 0; i < 4; ++i )
        {
            mpfr_div( m_X, m_A[i], m_Na, MPFR_RNDN );
            mpfr_div( m_Y, m_B[i], m_Nb, MPFR_RNDN );
            mpfr_sub( m_U, m_X, m_Y, MPFR_RNDN );
            mpfr_fma( m_Diff, m_U, m_U, m_Diff, MPFR_RNDN );
            mpfr_add( m_U, m_X, m_Y, MPFR_RNDN );
            mpfr_fma( m_Sum, m_U, m_U, m_Sum, MPFR_RNDN );
        }
        mpfr_sqrt( m_Diff, m_Diff, MPFR_RNDN );
        mpfr_sqrt( m_Sum, m_Sum, MPFR_RNDN );
        mpfr_atan2( m_Theta, m_Diff, m_Sum, MPFR_RNDN );
        mpfr_mul_2ui( m_Theta, m_Theta, 1, MPFR_RNDN );
        mpfr_sin( m_SinTheta, m_Theta, MPFR_RNDN );
    }

    // The largest difference between Got's components and the exact interpolation at T.
    double Error( float T, const CQuaternion& Got )
    {
        mpfr_set_flt( m_T, T, MPFR_RNDN );
        mpfr_ui_sub( m_U, 1, m_T, MPFR_RNDN );
        const bool Linear = mpfr_zero_p( m_Theta ) != 0;
        if ( Linear )
        {
            mpfr_set( m_Sa, m_U, MPFR_RNDN );
            mpfr_set( m_Sb, m_T, MPFR_RNDN );
        }
        else
        {
            mpfr_mul( m_X, m_U, m_Theta, MPFR_RNDN );
            mpfr_sin( m_Sa, m_X, MPFR_RNDN );
            mpfr_div( m_Sa, m_Sa, m_SinTheta, MPFR_RNDN );
            mpfr_mul( m_X, m_T, m_Theta, MPFR_RNDN );
            mpfr_sin( m_Sb, m_X, MPFR_RNDN );
            mpfr_div( m_Sb, m_Sb, m_SinTheta, MPFR_RNDN );
        }
        const float* g = Got.Components();
        double Largest = 0.0;
        for ( int i = 0; i < 4; ++i )
        {
            if ( std::isnan( g[i] ) )
            {
                return std::nan( "" );
            }
            mpfr_mul( m_X, m_Sa, m_A[i], MPFR_RNDN );
            mpfr_fma( m_X, m_Sb, m_B[i], m_X, MPFR_RNDN );
            mpfr_set_flt( m_Y, g[i], MPFR_RNDN );
            mpfr_sub( m_X, m_Y, m_X, MPFR_RNDN );
            const double e = std::fabs( mpfr_get_d( m_X, MPFR_RNDN ) );
            Largest = e > Largest ? e : Largest;
        }
        return Largest;
    }

private:
    void Norm( mpfr_t Result, const mpfr_t* V )
    {
        mpfr_set_zero( Result, 1 );
        for ( int i = 0; i < 4; ++i )
        {
            mpfr_fma( Result, V[i], V[i], Result, MPFR_RNDN );
        }
        mpfr_sqrt( Result, Result, MPFR_RNDN );
    }

    mpfr_t m_A[4], m_B[4];
    mpfr_t m_Theta, m_SinTheta, m_T, m_U, m_Sa, m_Sb, m_X, m_Y, m_Na, m_Nb, m_Diff, m_Sum;
};

struct SSlerpCase
{
    CQuaternion A;
    CQuaternion B;
    float T;
};

const std::string& DescribeSlerp( const void* Case )
{
    static std::string Text;
    const SSlerpCase& c = *static_cast<const SSlerpCase*>( Case );
    char T[48];
    std::snprintf( T, sizeof T, "%a", static_cast<double>( c.T ) );
    Text = "Slerp( " + Describe( c.A ) + ", " + Describe( c.B ) + ", " + T + " )";
    return Text;
}

const std::string& DescribeCosine( const void* Case )
{
    static std::string Text;
    char Buffer[64];
    std::snprintf( Buffer, sizeof Buffer, "the cosine %a",
                   static_cast<double>( FromBits( *static_cast<const std::uint32_t*>( Case ) ) ) );
    Text = Buffer;
    return Text;
}

class CSlerpCheck
{
public:
    explicit CSlerpCheck( int Scale ) : m_Scale( Scale ), m_Inputs( 0x51E4Bu ) {}

    void Run()
    {
        SFamily Random( "slerp: random pairs" );
        for ( int i = 0; i < 4000 * m_Scale; ++i )
        {
            Pair( Random, m_Inputs.NextRotation(), m_Inputs.NextRotation() );
        }
        Report( Random );

        // Turned apart by 2^-k radians about a random axis, k = 0 .. 26: the last few are below
        // the float ulp, where B rounds to A or to a neighbour a few ulps away.
        SFamily Close( "slerp: close pairs, 1 down to 2^-26 radians" );
        for ( int i = 0; i < 150 * m_Scale; ++i )
        {
            const CQuaternion A = m_Inputs.NextRotation();
            for ( int k = 0; k <= 26; ++k )
            {
                Pair( Close, A, Turned( A, std::ldexp( 1.0, -k ) * ( 0.5 + m_Inputs.NextUnit() ) ) );
            }
        }
        Report( Close );

        // A few ulps apart: one or two components moved by up to 4 ulps, then as they are.
        SFamily Ulps( "slerp: pairs a few ulps apart" );
        for ( int i = 0; i < 1000 * m_Scale; ++i )
        {
            const CQuaternion A = m_Inputs.NextRotation();
            CQuaternion B = A;
            for ( int Moves = 0; Moves < 2; ++Moves )
            {
                float& c = B.Components()[m_Inputs.NextWord() % 4];
                const int Steps = static_cast<int>( m_Inputs.NextWord() % 9 ) - 4;
                for ( int s = 0; s < ( Steps < 0 ? -Steps : Steps ); ++s )
                {
                    c = std::nextafter( c, Steps < 0 ? -2.0f : 2.0f );
                }
            }
            Pair( Ulps, A, B );
        }
        Report( Ulps );

        SFamily Equal( "slerp: equal pairs" );
        for ( int i = 0; i < 1000 * m_Scale; ++i )
        {
            const CQuaternion A = m_Inputs.NextRotation();
            Pair( Equal, A, A );
        }
        Report( Equal );

        // B = -A, and B turned from -A by small angles: the shorter arc is the one to A's side.
        SFamily Antipodal( "slerp: antipodal and nearly antipodal pairs" );
        for ( int i = 0; i < 200 * m_Scale; ++i )
        {
            const CQuaternion A = m_Inputs.NextRotation();
            const CQuaternion Opposite( -A.vec4.x, -A.vec4.y, -A.vec4.z, -A.vec4.w );
            Pair( Antipodal, A, Opposite );
            for ( int k = 1; k <= 24; k += 3 )
            {
                Pair( Antipodal, A, Turned( Opposite, std::ldexp( 1.0, -k ) ) );
            }
        }
        Report( Antipodal );

        // B at right angles to A, give or take 2^-k: Dot near 0 of either sign, where the choice
        // of arc switches.
        SFamily Orthogonal( "slerp: orthogonal pairs, Dot near 0" );
        for ( int i = 0; i < 300 * m_Scale; ++i )
        {
            const CQuaternion A = m_Inputs.NextRotation();
            const CQuaternion P = Perpendicular( A, m_Inputs.NextRotation() );
            Pair( Orthogonal, A, P );
            for ( int k = 4; k <= 28; k += 6 )
            {
                Pair( Orthogonal, A, Turned( P, std::ldexp( 1.0, -k ) * m_Inputs.NextSigned() ) );
            }
        }
        Pair( Orthogonal, CQuaternion( 1, 0, 0, 0 ), CQuaternion( 0, 1, 0, 0 ) );
        Pair( Orthogonal, CQuaternion( 1, 0, 0, 0 ), CQuaternion( -0.0f, 0, 0, 1 ) );
        Report( Orthogonal );
        Report( m_Ends );
    }

private:
    // T at 0 and 1, a few in [0, 1], a few in [-1, 2] (extrapolation).
    void Pair( SFamily& Family, const CQuaternion& A, const CQuaternion& B )
    {
        m_Reference.SetPair( A, B );
        float Ts[10] = { 0.0f, 1.0f, 0.5f };
        for ( int i = 3; i < 7; ++i )
        {
            Ts[i] = static_cast<float>( m_Inputs.NextUnit() );
        }
        for ( int i = 7; i < 10; ++i )
        {
            Ts[i] = static_cast<float>( m_Inputs.NextUnit() * 3.0 - 1.0 );
        }
        for ( const float T : Ts )
        {
            const SSlerpCase Case{ A, B, T };
            Family.Add( m_Reference.Error( T, Slerp( A, B, T ) ), DescribeSlerp, &Case, T < 0.0f || T > 1.0f );
        }
        // The ends exactly: A, and B or -B as Dot chooses (== compares -0 and +0 equal).
        const CQuaternion Far = Dot( A, B ) < 0.0f ? CQuaternion( -B.vec4.x, -B.vec4.y, -B.vec4.z, -B.vec4.w ) : B;
        for ( const float T : { 0.0f, 1.0f } )
        {
            const SSlerpCase Case{ A, B, T };
            m_Ends.Add( Slerp( A, B, T ) == ( T == 0.0f ? A : Far ) ? 0.0 : 1.0, DescribeSlerp, &Case );
        }
    }

    // A turned by Angle about a random axis (A times a unit quaternion, in double), rounded.
    CQuaternion Turned( const CQuaternion& A, double Angle )
    {
        double Axis[3];
        double n2;
        do
        {
            for ( double& c : Axis )
            {
                c = m_Inputs.NextSigned();
            }
            n2 = Axis[0] * Axis[0] + Axis[1] * Axis[1] + Axis[2] * Axis[2];
        } while ( n2 < 1e-4 || n2 > 1.0 );
        const double s = std::sin( Angle * 0.5 ) / std::sqrt( n2 );
        const double r[4] = { Axis[0] * s, Axis[1] * s, Axis[2] * s, std::cos( Angle * 0.5 ) };
        const double a[4] = { A.vec4.x, A.vec4.y, A.vec4.z, A.vec4.w };
        // Hamilton product a r.
        const double p[4] = { a[3] * r[0] + a[0] * r[3] + a[1] * r[2] - a[2] * r[1],
                              a[3] * r[1] - a[0] * r[2] + a[1] * r[3] + a[2] * r[0],
                              a[3] * r[2] + a[0] * r[1] - a[1] * r[0] + a[2] * r[3],
                              a[3] * r[3] - a[0] * r[0] - a[1] * r[1] - a[2] * r[2] };
        return CQuaternion( static_cast<float>( p[0] ), static_cast<float>( p[1] ), static_cast<float>( p[2] ),
                            static_cast<float>( p[3] ) );
    }

    // R made orthogonal to A (Gram-Schmidt in double), normalised and rounded.
    static CQuaternion Perpendicular( const CQuaternion& A, const CQuaternion& R )
    {
        const double a[4] = { A.vec4.x, A.vec4.y, A.vec4.z, A.vec4.w };
        const double r[4] = { R.vec4.x, R.vec4.y, R.vec4.z, R.vec4.w };
        const double d = a[0] * r[0] + a[1] * r[1] + a[2] * r[2] + a[3] * r[3];
        double p[4];
        double n2 = 0.0;
        for ( int i = 0; i < 4; ++i )
        {
            p[i] = r[i] - d * a[i];
            n2 += p[i] * p[i];
        }
        const double n = std::sqrt( n2 );
        return CQuaternion( static_cast<float>( p[0] / n ), static_cast<float>( p[1] / n ),
                            static_cast<float>( p[2] / n ), static_cast<float>( p[3] / n ) );
    }

    int m_Scale;
    CInputs m_Inputs;
    CSlerpReference m_Reference;
    SFamily m_Ends{ "slerp: T = 0 and 1 give A and B' exactly", true };
};

// The ends are exact where S( z ) H( z ) rounds to 1 as a float (Slerp's comment): checked for
// every float cosine below the linear path's 1 - 2^-24, or for every Step-th.
void CheckEndCoefficients( std::uint32_t Step )
{
    SFamily Family( "slerp: S( z ) H( z ) rounds to 1 for cosines in [0, 1)", true );
    for ( std::uint32_t Bits = 0; Bits < 0x3F7FFFFFu; Bits += Step )
    {
        const double c = static_cast<double>( FromBits( Bits ) );
        const double z = ( 1.0 - c ) * tesk::impl::SlerpAngleSquaredRatio( c );
        const float Coefficient =
            static_cast<float>( tesk::impl::SlerpSineRatio( z ) * tesk::impl::SlerpInverseSineRatio( z ) );
        const std::uint32_t Case = Bits;
        Family.Add( Coefficient == 1.0f ? 0.0 : 1.0, DescribeCosine, &Case );
    }
    Report( Family );
}

// ---- FromRotationMatrix ----

const std::string& DescribeRotation( const void* Case )
{
    static std::string Text;
    Text = "FromRotationMatrix( " + Describe( *static_cast<const CQuaternion*>( Case ) ) + ".CalcRotationMatrix() )";
    return Text;
}

// Which of Shepperd's branches the matrix takes, as FromRotationMatrix decides: 0 for the
// trace, 1 + i for the diagonal element i.
int Branch( const CMatrix3f& M )
{
    const float* m = M.m;
    if ( ( m[0] + m[4] ) + m[8] > 0.0f )
    {
        return 0;
    }
    if ( m[0] >= m[4] && m[0] >= m[8] )
    {
        return 1;
    }
    return m[4] >= m[8] ? 2 : 3;
}

double RoundTripError( const CQuaternion& Q )
{
    const CQuaternion R = CQuaternion::FromRotationMatrix( Q.CalcRotationMatrix() );
    double Same = 0.0;
    double Opposite = 0.0;
    for ( int i = 0; i < 4; ++i )
    {
        const double r = static_cast<double>( R.Components()[i] );
        const double q = static_cast<double>( Q.Components()[i] );
        Same = std::fmax( Same, std::fabs( r - q ) );
        Opposite = std::fmax( Opposite, std::fabs( r + q ) );
        if ( std::isnan( r ) )
        {
            return std::nan( "" );
        }
    }
    return std::fmin( Same, Opposite );
}

void CheckRoundTrip( int Scale )
{
    CInputs Inputs( 0x5E99E4Du );
    SFamily Branches[4] = { SFamily( "from matrix: trace > 0" ), SFamily( "from matrix: m00 the largest, trace <= 0" ),
                            SFamily( "from matrix: m11 the largest, trace <= 0" ),
                            SFamily( "from matrix: m22 the largest, trace <= 0" ) };
    const auto Check = [&]( const CQuaternion& Q )
    { Branches[Branch( Q.CalcRotationMatrix() )].Add( RoundTripError( Q ), DescribeRotation, &Q ); };
    for ( int i = 0; i < 20000 * Scale; ++i )
    {
        const CQuaternion Q = Inputs.NextRotation();
        Check( Q );
        // Each component in turn made the largest (the others' magnitudes permuted onto the
        // rest): the four branches equally often, whatever the draw.
        float c[4] = { Q.vec4.x, Q.vec4.y, Q.vec4.z, Q.vec4.w };
        int Largest = 0;
        for ( int k = 1; k < 4; ++k )
        {
            Largest = std::fabs( c[k] ) > std::fabs( c[Largest] ) ? k : Largest;
        }
        for ( int Target = 0; Target < 4; ++Target )
        {
            float p[4] = { c[0], c[1], c[2], c[3] };
            std::swap( p[Largest], p[Target] );
            Check( CQuaternion( p[0], p[1], p[2], p[3] ) );
        }
    }
    // On the borders: w^2 = 1/4 (trace 0) and two diagonal elements equal (two components of
    // equal magnitude), with small offsets either way.
    for ( int i = 0; i < 2000 * Scale; ++i )
    {
        const double Offset = std::ldexp( Inputs.NextSigned(), -static_cast<int>( Inputs.NextWord() % 24 ) );
        // w = 1/2 + Offset, the rest random.
        const double w = 0.5 + Offset;
        const double Rest = std::sqrt( 1.0 - w * w );
        double v[3];
        double n2;
        do
        {
            for ( double& c : v )
            {
                c = Inputs.NextSigned();
            }
            n2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        } while ( n2 < 1e-4 || n2 > 1.0 );
        const double k = Rest / std::sqrt( n2 );
        Check( CQuaternion( static_cast<float>( v[0] * k ), static_cast<float>( v[1] * k ),
                            static_cast<float>( v[2] * k ), static_cast<float>( w ) ) );
        // |x| = |y| (+ Offset), w small: m00 and m11 tie.
        const double a = 0.6 + Offset;
        const double z = Inputs.NextSigned() * 0.3;
        const double ww = std::sqrt( std::fmax( 0.0, 1.0 - 2 * 0.36 - z * z ) );
        const double n = std::sqrt( a * a + 0.36 + z * z + ww * ww );
        Check( CQuaternion( static_cast<float>( a / n ), static_cast<float>( -0.6 / n ), static_cast<float>( z / n ),
                            static_cast<float>( ww / n ) ) );
        Check( CQuaternion( static_cast<float>( z / n ), static_cast<float>( a / n ), static_cast<float>( 0.6 / n ),
                            static_cast<float>( ww / n ) ) );
    }
    for ( const SFamily& Family : Branches )
    {
        Report( Family );
    }
}

} // namespace

int main( int ArgumentCount, char** Arguments )
{
    const std::string Mode = ArgumentCount > 1 ? Arguments[1] : "";
    if ( ArgumentCount != 2 || ( Mode != "sample" && Mode != "sweep" ) )
    {
        std::fprintf( stderr, "usage: %s sample|sweep\n", Arguments[0] );
        return 2;
    }
    const int Scale = Mode == "sample" ? 1 : 100;
    CSlerpCheck( Scale ).Run();
    CheckEndCoefficients( Mode == "sample" ? 997u : 1u );
    CheckRoundTrip( Scale );
    if ( gFailedFamilies == 0 )
    {
        std::printf( "all within 2e-6, the ends exact\n" );
    }
    else
    {
        std::printf( "FAIL: %d families failed\n", gFailedFamilies );
    }
    return gFailedFamilies == 0 ? 0 : 1;
}
