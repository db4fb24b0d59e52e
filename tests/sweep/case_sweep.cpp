// The randomised test cases of tesk_core_test at every start position of the sampler.
//
// Each iteration of a randomised loop draws its inputs from consecutive positions of one
// CRandom with Seed 0, so what it checks depends only on the position where it starts (another
// seed only renames the positions). This program evaluates the body of each loop of one test
// case at all 2^32 start positions, every assertion as the test evaluates it (same inputs,
// same expressions; an assertion that fails is counted and the others still run), and prints
// how many positions fail each one. A run of tesk_core_test can fail for correct math only at
// a position listed here.
//
//   case_sweep CASE   CASE: from-two-vectors, rotation-matrices, inverse, trs, trs-uniform
//
// For "4x4 Inverse" it also prints the margin of the check with the translated matrix (the
// largest |Pos - (MI * M * (Pos, 1)).xyz| in float steps at 25, 2^-19; the tolerance is 5.2 of
// them), and the positions that an inverse with float cofactors would fail there.
#include "AllPositions.h"

#include <tesk_core/Matrix3f.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>
#include <tesk_core/Vector.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Limits the positions listed for an assertion, not the count of its failures, so memory stays
// small even if an assertion fails at billions of positions.
constexpr std::size_t KeptPositions = 16;

struct SAssertion
{
    // Not owned, and compared by address, so it must be a string literal or something else that
    // outlives the tally.
    const char* Expression;
    std::uint64_t Failures = 0;
    std::vector<std::uint32_t> Positions; // the first few
};

// Collects the results of one thread, or of the fixed inputs. During a sweep each thread writes
// only to its own tally, so no locking is needed; Merge joins them once the threads have ended. It
// must stay default constructible, because the sweep creates a vector of them.
class CTally
{
public:
    void Check( const char* Expression, bool Holds, std::uint32_t Position )
    {
        // Find runs even when the assertion holds, so a passing one still gets an entry and is
        // printed with 0 failing.
        SAssertion& Assertion = Find( Expression );
        if ( !Holds )
        {
            Fail( Assertion, Position );
        }
    }

    // Matching by address works across threads because they run the same function and so pass the
    // same literal.
    void Merge( const CTally& Other )
    {
        for ( const SAssertion& Theirs : Other.m_Assertions )
        {
            SAssertion& Ours = Find( Theirs.Expression );
            Ours.Failures += Theirs.Failures;
            Ours.Positions.insert( Ours.Positions.end(), Theirs.Positions.begin(), Theirs.Positions.end() );
            // A thread takes chunks in rising order, so its kept positions are its lowest
            // failures. Sorting before the cut therefore leaves the lowest failures of both
            // tallies: two full lists make 32 entries, of which the 16 smallest remain.
            std::sort( Ours.Positions.begin(), Ours.Positions.end() );
            Ours.Positions.resize( std::min( Ours.Positions.size(), KeptPositions ) );
        }
        for ( int Steps = 0; Steps < StepBins; ++Steps )
        {
            StepCounts[Steps] += Other.StepCounts[Steps];
        }
        // On a tie the position already held stays.
        if ( Other.MaxSteps > MaxSteps )
        {
            MaxSteps = Other.MaxSteps;
            MaxStepsPosition = Other.MaxStepsPosition;
        }
        FloatCofactorFailures += Other.FloatCofactorFailures;
        // Not cut to KeptPositions: main prints each of these positions.
        FloatCofactorPositions.insert( FloatCofactorPositions.end(), Other.FloatCofactorPositions.begin(),
                                       Other.FloatCofactorPositions.end() );
        std::sort( FloatCofactorPositions.begin(), FloatCofactorPositions.end() );
    }

    // Adds up failed evaluations, not positions: a position that fails two assertions counts
    // twice. FloatCofactorFailures is left out, so the comparison with float cofactors has no
    // effect on the exit code.
    std::uint64_t Failures() const
    {
        std::uint64_t Total = 0;
        for ( const SAssertion& Assertion : m_Assertions )
        {
            Total += Assertion.Failures;
        }
        return Total;
    }

    const std::vector<SAssertion>& Assertions() const { return m_Assertions; }

    // Bins 0 to 5 hold errors of that many whole steps and bin 6 the rest. These fields and the
    // ones below are filled only by RotationsWithTranslation.
    static constexpr int StepBins = 7;
    std::uint64_t StepCounts[StepBins] = {}; // positions by whole steps, the last bin and above
    float MaxSteps = 0.0f;
    std::uint32_t MaxStepsPosition = 0;
    std::uint64_t FloatCofactorFailures = 0;
    std::vector<std::uint32_t> FloatCofactorPositions;

private:
    // Each expression is one string literal, so its address names it.
    SAssertion& Find( const char* Expression )
    {
        // A linear search is enough, as a loop body has only a handful of assertions. The
        // reference returned may dangle after the next new entry, since push_back can move the
        // vector, so callers finish with it before calling Find again.
        for ( SAssertion& Assertion : m_Assertions )
        {
            if ( Assertion.Expression == Expression )
            {
                return Assertion;
            }
        }
        m_Assertions.push_back( SAssertion{ Expression, 0, {} } );
        return m_Assertions.back();
    }

    // The count goes up on each failure, while the list stops growing at KeptPositions.
    static void Fail( SAssertion& Assertion, std::uint32_t Position )
    {
        ++Assertion.Failures;
        if ( Assertion.Positions.size() < KeptPositions )
        {
            Assertion.Positions.push_back( Position );
        }
    }

    std::vector<SAssertion> m_Assertions;
};

// As REQUIRE( Expression ) reports it: the text exactly as written.
#define EVALUATE( Expression ) Tally.Check( #Expression, ( Expression ), Position )

// This name is part of the assertion text that EVALUATE turns into a string, so renaming it
// changes the printed report.
const float Tolerance = tesk::AlmostEqualTolerance;
// The 25 sets the unit of the error figures: floats from 16 to 32 are 2^-19 apart, and the
// tolerance of 1e-5 is 1e-5 * 524288 = 5.24 such steps.
const CVector3f Pos( 1.0f, 25.0f, -2.0f );

// The inverse as it was with float cofactors, to show what the sweep finds there.
CMatrix4f InverseWithFloatCofactors( const CMatrix4f& Matrix )
{
    const float* m = Matrix.m;
    // Column pairs of the 2x2 minors. The a values come from elements 0 to 7 and the b values from
    // 8 to 15; for k = 3 the pair is (1, 2), so a[3] = m[1] * m[6] - m[2] * m[5].
    static const int Pairs[6][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 } };
    float a[6];
    float b[6];
    for ( int k = 0; k < 6; ++k )
    {
        const int i = Pairs[k][0];
        const int j = Pairs[k][1];
        a[k] = m[i] * m[4 + j] - m[j] * m[4 + i];
        b[k] = m[8 + i] * m[12 + j] - m[8 + j] * m[12 + i];
    }
    CMatrix4f Result;
    float* Adj = Result.m;
    // Entries are written already transposed: Adj[1] is the cofactor of m[4], not of m[1]. Each
    // one combines three elements with three minors from the other half of the matrix, so the
    // twelve minors serve all sixteen cofactors. The signs and the order of terms are part of the
    // rounding being measured.
    Adj[0] = m[5] * b[5] - m[6] * b[4] + m[7] * b[3];
    Adj[1] = -m[1] * b[5] + m[2] * b[4] - m[3] * b[3];
    Adj[2] = m[13] * a[5] - m[14] * a[4] + m[15] * a[3];
    Adj[3] = -m[9] * a[5] + m[10] * a[4] - m[11] * a[3];
    Adj[4] = -m[4] * b[5] + m[6] * b[2] - m[7] * b[1];
    Adj[5] = m[0] * b[5] - m[2] * b[2] + m[3] * b[1];
    Adj[6] = -m[12] * a[5] + m[14] * a[2] - m[15] * a[1];
    Adj[7] = m[8] * a[5] - m[10] * a[2] + m[11] * a[1];
    Adj[8] = m[4] * b[4] - m[5] * b[2] + m[7] * b[0];
    Adj[9] = -m[0] * b[4] + m[1] * b[2] - m[3] * b[0];
    Adj[10] = m[12] * a[4] - m[13] * a[2] + m[15] * a[0];
    Adj[11] = -m[8] * a[4] + m[9] * a[2] - m[11] * a[0];
    Adj[12] = -m[4] * b[3] + m[5] * b[1] - m[6] * b[0];
    Adj[13] = m[0] * b[3] - m[1] * b[1] + m[2] * b[0];
    Adj[14] = -m[12] * a[3] + m[13] * a[1] - m[14] * a[0];
    Adj[15] = m[8] * a[3] - m[9] * a[1] + m[10] * a[0];
    // Expands along m[0] to m[3], whose cofactors lie at Adj[0], Adj[4], Adj[8] and Adj[12]
    // because of the transposed order.
    const float Determinant = m[0] * Adj[0] + m[1] * Adj[4] + m[2] * Adj[8] + m[3] * Adj[12];
    // Needs a determinant other than zero. The one caller passes a rotation with a translation,
    // whose determinant is close to 1.
    const float Reciprocal = 1.0f / Determinant;
    for ( float& Element : Result.m )
    {
        Element = Element * Reciprocal;
    }
    return Result;
}

// ---- The loop bodies, as in tesk_core/test/matrix_test.cpp --------------------------------

// The expressions keep the test's spacing: it is the text that the test reports.
// clang-format off

void OppositeDirections( CRandom& Random, CTally& Tally, std::uint32_t Position )
{
    const CVector3f V1 = Random.NextHemisphereVector();
    // Exactly opposite vectors have a zero cross product, so it cannot supply the axis of the half
    // turn; any perpendicular axis is a right answer. The assertions therefore test where V1 ends
    // up and not the quaternion itself.
    const CVector3f V2 = -V1;
    const CQuaternion Q = CQuaternion::FromTwoVectors( V1, V2 );
    const CVector3f QV = Q.CalcRotatedVector( V1 );
    const CMatrix3f R = Q.CalcRotationMatrix();
    const CVector3f RV = R * V1;
    EVALUATE( AlmostEqual( QV, V2 ) );
    EVALUATE( AlmostEqual( RV, V2 ) );
}

// The other case with a zero cross product, but here the answer is unique, so the quaternion and
// its matrix are compared with the identity directly.
void EqualDirections( CRandom& Random, CTally& Tally, std::uint32_t Position )
{
    const CVector3f V1 = Random.NextHemisphereVector();
    const CQuaternion Q = CQuaternion::FromTwoVectors( V1, V1 );
    EVALUATE( AlmostEqual( Q.vec4, CQuaternion::Identity().vec4 ) );
    EVALUATE( AlmostEqual( Q.CalcRotatedVector( V1 ), V1 ) );
    EVALUATE( AlmostEqual( Q.CalcRotationMatrix(), CMatrix3f::Identity() ) );
}

void UnrelatedDirections( CRandom& Random, CTally& Tally, std::uint32_t Position )
{
    // The order of the draws is part of the input: V1 takes the first positions and V2 the ones
    // after. Swapping these lines would check other values at a given start position than the test
    // does.
    const CVector3f V1 = Random.NextHemisphereVector();
    const CVector3f V2 = Random.NextHemisphereVector();
    const CQuaternion Q = CQuaternion::FromTwoVectors( V1, V2 );
    const CVector3f QV = Q.CalcRotatedVector( V1 );
    const CMatrix3f R = Q.CalcRotationMatrix();
    const CVector3f RV = R * V1;
    // The way back is tested twice, through the inverse quaternion and through the transposed
    // matrix, both of which must take V2 to V1.
    const CQuaternion QI = Q.CalcInverse();
    const CVector3f QIV = QI.CalcRotatedVector( V2 );
    const CMatrix3f RT = R.CalcTranspose();
    const CVector3f RTV = RT * V2;
    EVALUATE( AlmostEqual( QV, V2 ) );
    EVALUATE( AlmostEqual( RV, V2 ) );
    EVALUATE( AlmostEqual( QIV, V1 ) );
    EVALUATE( AlmostEqual( RTV, V1 ) );
}

// Builds the same rotation from axis and angle by two routes, as a quaternion and as a matrix, and
// checks that they agree on V and that each is undone by its inverse or transpose. Angle, Axis and
// V must be drawn in this order to match the start position.
void RotationMatrices( CRandom& Random, CTally& Tally, std::uint32_t Position )
{
    const float Angle = Random.NextFloat() * tesk::TwoPi;
    const CVector3f Axis = Random.NextHemisphereVector();
    const CVector3f V = Random.NextHemisphereVector();

    const CQuaternion Q = CQuaternion::FromAxisAngle( Axis, Angle );
    const CQuaternion QI = Q.CalcInverse();
    const CQuaternion QQI = Q * QI;
    const CQuaternion QIQ = QI * Q;

    const CMatrix3f R = CMatrix3f::FromAxisAngle( Axis, Angle );
    const CMatrix3f RT = R.CalcTranspose();
    const CMatrix3f RQ = Q.CalcRotationMatrix();
    const CMatrix3f RQI = QI.CalcRotationMatrix();

    const CVector3f RV = R * V;
    const CVector3f QV = Q.CalcRotatedVector( V );
    const CVector3f RQV = RQ * V;

    EVALUATE( AlmostEqual( QQI.vec4, QIQ.vec4 ) );
    EVALUATE( AlmostEqual( QQI.vec4, CQuaternion::Identity().vec4 ) );
    EVALUATE( AlmostEqual( RV, QV ) );
    EVALUATE( AlmostEqual( RV, RQV ) );
    EVALUATE( AlmostEqual( CMatrix3f::Identity(), R * RT ) );
    EVALUATE( AlmostEqual( CMatrix3f::Identity(), RT * R ) );
    EVALUATE( AlmostEqual( CMatrix3f::Identity(), R * RQI ) );

    // The determinant is taken of a 4x4 matrix, so the rotations are widened first; a rotation
    // must keep the determinant at 1.
    const float Det1 = CalcDeterminant( CMatrix4f( R ) );
    const float Det2 = CalcDeterminant( CMatrix4f( RT ) );
    const float Det3 = CalcDeterminant( CMatrix4f( RQI ) );
    EVALUATE( AlmostEqual( 1.0f, Det1, Tolerance ) );
    EVALUATE( AlmostEqual( 1.0f, Det2, Tolerance ) );
    EVALUATE( AlmostEqual( 1.0f, Det3, Tolerance ) );
}

void Rotations( CRandom& Random, CTally& Tally, std::uint32_t Position )
{
    const float Angle = Random.NextFloat() * tesk::TwoPi;
    const CVector3f Axis = Random.NextHemisphereVector();
    const CMatrix4f M( CMatrix3f::FromAxisAngle( Axis, Angle ) );
    const CMatrix4f MI = CalcInverse( M );
    const CMatrix4f MT = M.CalcTranspose();
    EVALUATE( AlmostEqual( MI, MT ) );
    // Operators group from the left, so MI * M is formed first and then applied to the point. The
    // error thus includes the rounding of a full matrix product; MI * ( M * v ) would give a
    // different one.
    EVALUATE( AlmostEqual( Pos, (MI * M * CVector4f( Pos, 1.0f )).xyz ) );
}

// With a translation the transpose is no longer the inverse, so only the round trip of Pos is
// asserted.
void RotationsWithTranslation( CRandom& Random, CTally& Tally, std::uint32_t Position )
{
    const float Angle = Random.NextFloat() * tesk::TwoPi;
    const CVector3f Axis = Random.NextHemisphereVector();
    const CMatrix4f M( CMatrix3f::FromAxisAngle( Axis, Angle ), CVector3f( -5.0f, 0.0f, 7.0f ) );
    const CMatrix4f MI = CalcInverse( M );
    EVALUATE( AlmostEqual( Pos, (MI * M * CVector4f( Pos, 1.0f )).xyz ) );

    const CVector3f Back = ( MI * M * CVector4f( Pos, 1.0f ) ).xyz;
    // Takes the largest error of the three components in units of 2^-19. The division is by a
    // power of two, so it adds no rounding for errors of this size.
    const float Steps =
        std::max( { std::fabs( Pos.x - Back.x ), std::fabs( Pos.y - Back.y ), std::fabs( Pos.z - Back.z ) } ) /
        0x1p-19f;
    // The cast drops the fraction and min keeps the index inside the array: 5.9 goes to bin 5, 8.0
    // to bin 6. Bin 5 spans the tolerance of 5.24 steps, so its count alone does not separate
    // passes from failures.
    ++Tally.StepCounts[std::min( static_cast<int>( Steps ), CTally::StepBins - 1 )];
    if ( Steps > Tally.MaxSteps )
    {
        Tally.MaxSteps = Steps;
        Tally.MaxStepsPosition = Position;
    }
    // Same matrix and same point as above, so a different outcome comes from the inverse alone. It
    // is recorded apart from EVALUATE to keep it out of the assertion failures.
    const CMatrix4f MF = InverseWithFloatCofactors( M );
    if ( !AlmostEqual( Pos, ( MF * M * CVector4f( Pos, 1.0f ) ).xyz ) )
    {
        ++Tally.FloatCofactorFailures;
        Tally.FloatCofactorPositions.push_back( Position );
    }
}

// One u scales the whole direction before the shift by -50: a product d.x * u of 0.75 gives 25, 0
// gives -50, and a negative one falls below -50. The parentheses fix the order of rounding.
CVector3f NextBoxVector( CRandom& Random )
{
    const CVector3f d = Random.NextHemisphereVector();
    const float u = Random.NextFloat();
    return CVector3f( ( d.x * u ) * 100.0f - 50.0f, ( d.y * u ) * 100.0f - 50.0f, ( d.z * u ) * 100.0f - 50.0f );
}

void Trs( CRandom& Random, CTally& Tally, std::uint32_t Position )
{
    const CVector3f T = NextBoxVector( Random );
    const CMatrix4f Translate( CMatrix3f::Identity(), T );
    const float Angle = Random.NextFloat() * tesk::TwoPi;
    const CVector3f Axis = Random.NextHemisphereVector();
    const CMatrix4f R( CMatrix3f::FromAxisAngle( Axis, Angle ) );
    const CVector3f S = NextBoxVector( Random );
    CMatrix4f Scale;
    // Only the diagonal is written; the remaining elements keep what the default constructor set,
    // which must be zero for this to be a scale matrix.
    Scale.m[0] = S.x;
    Scale.m[5] = S.y;
    Scale.m[10] = S.z;
    Scale.m[15] = 1.0f;
    // Compares the overload with vectors for translation and scale against the one with three
    // matrices. Both must describe the same transform, including for negative scales.
    EVALUATE( AlmostEqual( CMatrix4f::BuildTransform( T, R, S ), CMatrix4f::BuildTransform( Translate, R, Scale ) ) );
}

void TrsUniform( CRandom& Random, CTally& Tally, std::uint32_t Position )
{
    const CVector3f T = NextBoxVector( Random );
    const CMatrix4f Translate( CMatrix3f::Identity(), T );
    const float Angle = Random.NextFloat() * tesk::TwoPi;
    const CVector3f Axis = Random.NextHemisphereVector();
    const CMatrix4f R( CMatrix3f::FromAxisAngle( Axis, Angle ) );
    // A single draw, where Trs uses a box vector, and a float, which selects the uniform overload
    // of BuildTransform. A draw of 0.75 gives a scale of 25.
    const float S = Random.NextFloat() * 100.0f - 50.0f;
    CMatrix4f Scale;
    Scale.m[0] = S;
    Scale.m[5] = S;
    Scale.m[10] = S;
    Scale.m[15] = 1.0f;
    EVALUATE( AlmostEqual( CMatrix4f::BuildTransform( T, R, S ), CMatrix4f::BuildTransform( Translate, R, Scale ) ) );
}

// The blocks that do not draw: evaluated once.
void FixedAxes( CTally& Tally )
{
    // EVALUATE uses the names Tally and Position from the scope around it. Fixed inputs have no
    // sampler position, so a failure here is listed as 0.
    const std::uint32_t Position = 0;
    const CVector3f Axes[3] = { CVector3f( 1.0f, 0.0f, 0.0f ), CVector3f( 0.0f, 1.0f, 0.0f ),
                                CVector3f( 0.0f, 0.0f, 1.0f ) };
    // The same two expressions run for each axis and so share two entries; a failure count here
    // can reach 3.
    for ( const CVector3f& Axis : Axes )
    {
        const CVector3f V1 = Axis;
        const CVector3f V2 = -V1;
        const CQuaternion Q = CQuaternion::FromTwoVectors( V1, V2 );
        const CVector3f QV = Q.CalcRotatedVector( V1 );
        const CMatrix3f R = Q.CalcRotationMatrix();
        const CVector3f RV = R * V1;
        EVALUATE( AlmostEqual( QV, V2 ) );
        EVALUATE( AlmostEqual( RV, V2 ) );
    }
}

void FixedInverses( CTally& Tally )
{
    const std::uint32_t Position = 0;
    {
        CMatrix4f M;
        CMatrix4f Inverse;
        // A default-constructed matrix is expected to be singular, so the check must report false.
        EVALUATE( !CalcInverseWithCheck( M, Inverse ) );
    }
    {
        const CMatrix4f M( CMatrix3f::Identity(), Pos );
        const CMatrix4f MI = CalcInverse( M );
        // The inverse of a pure translation is the translation by the opposite vector.
        EVALUATE( AlmostEqual( -Pos, MI.GetTranslation() ) );
        EVALUATE( AlmostEqual( CMatrix4f::Identity(), M * MI ) );
    }
}

// clang-format on

using Body = void ( * )( CRandom&, CTally&, std::uint32_t );

struct SLoop
{
    const char* Name;
    Body Run;
};

struct SCase
{
    const char* Argument;
    const char* Name;
    // May be null when a case has no fixed inputs; main tests for that before the call.
    void ( *Fixed )( CTally& );
    std::vector<SLoop> Loops;
};

// Maps a command-line argument to the loops of one test case. The usage text in main repeats the
// arguments by hand, so a new entry has to be added there too.
const SCase Cases[] = {
    { "from-two-vectors",
      "CQuaternion::FromTwoVectors",
      FixedAxes,
      { { "random opposite directions", OppositeDirections },
        { "equal directions", EqualDirections },
        { "unrelated directions", UnrelatedDirections } } },
    { "rotation-matrices", "Rotation matrices 1", nullptr, { { "the loop", RotationMatrices } } },
    { "inverse",
      "4x4 Inverse",
      FixedInverses,
      { { "rotations", Rotations }, { "rotations with a translation", RotationsWithTranslation } } },
    { "trs", "TRS matrices", nullptr, { { "the loop", Trs } } },
    { "trs-uniform", "TRS matrices - uniform scaling", nullptr, { { "the loop", TrsUniform } } },
};

CTally Sweep( Body Run )
{
    // The returned tallies are complete, since the threads are joined before SweepAllPositions
    // returns. Run is a plain function pointer, copied into the lambda.
    const std::vector<CTally> Tallies = SweepAllPositions<CTally>(
        [Run]( std::uint64_t Begin, std::uint64_t End, CTally& Tally )
        {
            // The index has to be 64 bits wide: the last chunk ends at 2^32, which a 32-bit index
            // cannot reach; it would wrap to 0 and the loop would not end.
            for ( std::uint64_t Index = Begin; Index < End; ++Index )
            {
                const std::uint32_t Position = static_cast<std::uint32_t>( Index );
                // A fresh sampler for each start, so the draws of one iteration do not move the
                // start of the next.
                CRandom Random( Position, 0 );
                Run( Random, Tally, Position );
            }
        } );
    CTally Total;
    for ( const CTally& Tally : Tallies )
    {
        // A thread that got no chunk has an empty tally, which changes nothing here.
        Total.Merge( Tally );
    }
    return Total;
}

void Print( const CTally& Tally, const char* Indent )
{
    for ( const SAssertion& Assertion : Tally.Assertions() )
    {
        std::printf( "%s%-100s %llu failing", Indent, Assertion.Expression,
                     static_cast<unsigned long long>( Assertion.Failures ) );
        for ( const std::uint32_t Position : Assertion.Positions )
        {
            std::printf( " 0x%08X", static_cast<unsigned>( Position ) );
        }
        std::printf( "\n" );
    }
}
} // namespace

int main( int ArgCount, char** Args )
{
    const SCase* Case = nullptr;
    for ( const SCase& Candidate : Cases )
    {
        // The count is tested first, so Args[1] is read only when there is exactly one argument.
        if ( ArgCount == 2 && std::strcmp( Args[1], Candidate.Argument ) == 0 )
        {
            Case = &Candidate;
        }
    }
    if ( Case == nullptr )
    {
        std::fprintf( stderr, "usage: %s from-two-vectors|rotation-matrices|inverse|trs|trs-uniform\n", Args[0] );
        // Keeps a wrong call (2) apart from failing assertions (1) and success (0).
        return 2;
    }
    const unsigned ThreadCount = SweepThreadCount();
    std::printf( "%s, every start position of each loop, %u threads\n", Case->Name, ThreadCount );
    std::uint64_t Failures = 0;
    if ( Case->Fixed != nullptr )
    {
        CTally Tally;
        Case->Fixed( Tally );
        std::printf( "  the fixed inputs:\n" );
        Print( Tally, "    " );
        Failures += Tally.Failures();
    }
    for ( const SLoop& Loop : Case->Loops )
    {
        const auto Start = std::chrono::steady_clock::now();
        const CTally Tally = Sweep( Loop.Run );
        const double Seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - Start ).count();
        std::printf( "  %s, 2^32 start positions (%.0f s):\n", Loop.Name, Seconds );
        Print( Tally, "    " );
        // The function pointer identifies the one loop that fills the step counts and the float
        // cofactor fields; for other loops they would print as zeros.
        if ( Loop.Run == RotationsWithTranslation )
        {
            std::printf( "    largest |Pos - (MI * M * (Pos, 1)).xyz|: %.2f steps of 2^-19 (at 0x%08X; 1e-5 is 5.24)\n",
                         static_cast<double>( Tally.MaxSteps ), static_cast<unsigned>( Tally.MaxStepsPosition ) );
            std::printf( "    start positions by the error's whole steps:" );
            for ( int Steps = 0; Steps < CTally::StepBins; ++Steps )
            {
                std::printf( " %d%s: %llu", Steps, Steps + 1 == CTally::StepBins ? "+" : "",
                             static_cast<unsigned long long>( Tally.StepCounts[Steps] ) );
            }
            std::printf( "\n" );
            std::printf( "    with float cofactors in the inverse: %llu failing",
                         static_cast<unsigned long long>( Tally.FloatCofactorFailures ) );
            for ( const std::uint32_t Position : Tally.FloatCofactorPositions )
            {
                std::printf( " 0x%08X", static_cast<unsigned>( Position ) );
            }
            std::printf( "\n" );
        }
        Failures += Tally.Failures();
    }
    // The first format has no conversion, and printf ignores surplus arguments, so one call serves
    // both outcomes.
    std::printf( Failures == 0 ? "no assertion fails at any start position\n" : "FAILED: %llu failing evaluations\n",
                 static_cast<unsigned long long>( Failures ) );
    return Failures == 0 ? 0 : 1;
}
