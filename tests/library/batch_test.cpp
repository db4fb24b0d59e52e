#include "FloatBits.h"

#include <catch2/catch.hpp>

#include <tesk_core/Batch.h>
#include <tesk_core/Random.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

static_assert( noexcept( tesk::Invert( nullptr, nullptr, 0 ) ), "" );

namespace
{

// Equal bits, every NaN counting as one value (which NaN comes out of two is the kernels' choice).
bool SameBits( const float* A, const float* B, std::size_t Count )
{
    for ( std::size_t i = 0; i < Count; ++i )
    {
        if ( Bits( A[i] ) != Bits( B[i] ) && !( std::isnan( A[i] ) && std::isnan( B[i] ) ) )
        {
            return false;
        }
    }
    return true;
}

// An arena of matrices as a game keeps them: transforms, general matrices with signed zeros,
// and a singular one, whose inverse holds infinities or NaNs.
std::vector<CMatrix4f> Arena( std::size_t Count, unsigned Seed )
{
    CRandom Random( Seed, 0u );
    std::vector<CMatrix4f> Matrices( Count );
    for ( std::size_t i = 0; i < Count; ++i )
    {
        CMatrix4f& M = Matrices[i];
        switch ( i % 4 )
        {
        case 0:
            M = CMatrix4f::BuildTransform( Random.NextHemisphereVector() * 20.0f,
                                           CMatrix4f( CMatrix3f::FromAxisAngle( Random.NextHemisphereVector(),
                                                                                Random.NextFloat() * tesk::TwoPi ) ),
                                           CVector3f( 0.5f, 2.0f, Random.NextFloat() + 0.25f ) );
            break;
        case 3:
            M = CMatrix4f();
            M.m[0] = M.m[5] = M.m[10] = 1.0f; // rank 3
            M.m[12] = -0.0f;
            break;
        default:
            for ( float& Element : M.m )
            {
                const float Draw = Random.NextFloat();
                Element = Draw < 0.1f ? -0.0f : Draw * 8.0f - 4.0f;
            }
            break;
        }
    }
    return Matrices;
}

std::vector<CVector4f> Vectors( std::size_t Count, unsigned Seed )
{
    CRandom Random( Seed, 1u );
    std::vector<CVector4f> Result( Count );
    for ( std::size_t i = 0; i < Count; ++i )
    {
        Result[i] = CVector4f( Random.NextHemisphereVector() * 10.0f, i % 2 ? 1.0f : 0.0f );
    }
    return Result;
}

// Counts around the widths of the kernels' steps: two vectors and four inverses at a time.
const std::size_t Counts[] = { 1, 2, 3, 4, 5, 7, 8, 9, 17 };

} // namespace

TEST_CASE( "Batch forms give every element the bits of the single operation", "[batch]" )
{
    for ( const std::size_t Count : Counts )
    {
        INFO( "Count " << Count );
        const std::vector<CMatrix4f> A = Arena( Count, 11u );
        const std::vector<CMatrix4f> B = Arena( Count, 12u );
        const std::vector<CVector4f> V = Vectors( Count, 13u );
        const CMatrix4f M = A[0];
        std::vector<CMatrix4f> Out( Count + 1 );
        std::vector<CVector4f> OutV( Count + 1 );
        // A guard element after Out: nothing is written past Count.
        Out[Count].m[7] = 123.0f;
        OutV[Count].w = 123.0f;

        tesk::Multiply( A.data(), B.data(), Out.data(), Count );
        for ( std::size_t i = 0; i < Count; ++i )
        {
            CHECK( SameBits( Out[i].m, ( A[i] * B[i] ).m, 16 ) );
        }
        tesk::Multiply( M, B.data(), Out.data(), Count );
        for ( std::size_t i = 0; i < Count; ++i )
        {
            CHECK( SameBits( Out[i].m, ( M * B[i] ).m, 16 ) );
        }
        tesk::Transform( M, V.data(), OutV.data(), Count );
        for ( std::size_t i = 0; i < Count; ++i )
        {
            const CVector4f Single = M * V[i];
            CHECK( SameBits( &OutV[i].x, &Single.x, 4 ) );
        }
        tesk::Invert( A.data(), Out.data(), Count );
        for ( std::size_t i = 0; i < Count; ++i )
        {
            CHECK( SameBits( Out[i].m, CalcInverse( A[i] ).m, 16 ) );
        }
        CHECK( Out[Count].m[7] == 123.0f );
        CHECK( OutV[Count].w == 123.0f );
    }

    // Count 0 reads and writes nothing, so the pointers may be null.
    tesk::Multiply( nullptr, nullptr, nullptr, 0 );
    tesk::Multiply( CMatrix4f::Identity(), nullptr, nullptr, 0 );
    tesk::Transform( CMatrix4f::Identity(), nullptr, nullptr, 0 );
    tesk::Invert( nullptr, nullptr, 0 );
    // The singular matrix among the operands gives CalcInverse's infinities or NaNs.
    const std::vector<CMatrix4f> Singular = Arena( 4, 5u );
    CMatrix4f Inverses[4];
    tesk::Invert( Singular.data(), Inverses, 4 );
    REQUIRE( !std::isfinite( Inverses[3].m[15] ) );
}

// Each form gives what its plain loop gives, each element's operands read before its result is
// written: in place, and with Out shifted against an operand either way. Shifted up, the loop
// reads results it has just written (a chain); shifted down, only operands not yet overwritten.
TEST_CASE( "Batch forms with Out overlapping an operand give the plain loop's results", "[batch]" )
{
    const std::size_t Count = 9;
    for ( const std::ptrdiff_t Shift : { 0, 1, 2, 5, -1, -3 } )
    {
        INFO( "Out = operand + " << Shift << " elements" );
        const std::size_t First = Shift < 0 ? static_cast<std::size_t>( -Shift ) : 0;
        const std::size_t OutAt = static_cast<std::size_t>( static_cast<std::ptrdiff_t>( First ) + Shift );
        const std::vector<CMatrix4f> Start = Arena( Count + 6, 21u );
        const std::vector<CMatrix4f> Other = Arena( Count, 22u );
        const std::vector<CVector4f> StartV = Vectors( Count + 6, 23u );
        const CMatrix4f M = Start[2];

        std::vector<CMatrix4f> Loop = Start;
        std::vector<CMatrix4f> Batch = Start;
        for ( std::size_t i = 0; i < Count; ++i )
        {
            Loop[OutAt + i] = Loop[First + i] * Other[i];
        }
        tesk::Multiply( Batch.data() + First, Other.data(), Batch.data() + OutAt, Count );
        CHECK( SameBits( Batch[0].m, Loop[0].m, 16 * Loop.size() ) );

        Loop = Start;
        Batch = Start;
        for ( std::size_t i = 0; i < Count; ++i )
        {
            Loop[OutAt + i] = Other[i] * Loop[First + i];
        }
        tesk::Multiply( Other.data(), Batch.data() + First, Batch.data() + OutAt, Count );
        CHECK( SameBits( Batch[0].m, Loop[0].m, 16 * Loop.size() ) );

        Loop = Start;
        Batch = Start;
        for ( std::size_t i = 0; i < Count; ++i )
        {
            Loop[OutAt + i] = M * Loop[First + i];
        }
        tesk::Multiply( M, Batch.data() + First, Batch.data() + OutAt, Count );
        CHECK( SameBits( Batch[0].m, Loop[0].m, 16 * Loop.size() ) );

        Loop = Start;
        Batch = Start;
        for ( std::size_t i = 0; i < Count; ++i )
        {
            Loop[OutAt + i] = CalcInverse( Loop[First + i] );
        }
        tesk::Invert( Batch.data() + First, Batch.data() + OutAt, Count );
        CHECK( SameBits( Batch[0].m, Loop[0].m, 16 * Loop.size() ) );

        std::vector<CVector4f> LoopV = StartV;
        std::vector<CVector4f> BatchV = StartV;
        for ( std::size_t i = 0; i < Count; ++i )
        {
            LoopV[OutAt + i] = M * LoopV[First + i];
        }
        tesk::Transform( M, BatchV.data() + First, BatchV.data() + OutAt, Count );
        CHECK( SameBits( &BatchV[0].x, &LoopV[0].x, 4 * LoopV.size() ) );
    }

    // A = B = Out: each element squared in place.
    std::vector<CMatrix4f> Squares = Arena( 5, 24u );
    const std::vector<CMatrix4f> Start = Squares;
    tesk::Multiply( Squares.data(), Squares.data(), Squares.data(), Squares.size() );
    for ( std::size_t i = 0; i < Squares.size(); ++i )
    {
        CHECK( SameBits( Squares[i].m, ( Start[i] * Start[i] ).m, 16 ) );
    }
}

// The one matrix of Multiply( M, ... ) and Transform may be an element of Out: the plain loop
// reads it for each element, so the elements after it see its new value.
TEST_CASE( "Batch forms whose M lies in Out give the plain loop's results", "[batch]" )
{
    const std::size_t Count = 7;
    const std::vector<CMatrix4f> B = Arena( Count, 31u );
    for ( const std::size_t At : { std::size_t( 0 ), std::size_t( 3 ), Count - 1 } )
    {
        INFO( "M = Out[" << At << "]" );
        std::vector<CMatrix4f> Loop = Arena( Count, 32u );
        std::vector<CMatrix4f> Batch = Loop;
        for ( std::size_t i = 0; i < Count; ++i )
        {
            Loop[i] = Loop[At] * B[i];
        }
        tesk::Multiply( Batch[At], B.data(), Batch.data(), Count );
        CHECK( SameBits( Batch[0].m, Loop[0].m, 16 * Count ) );
    }

    // M over Out's first four vectors.
    const std::vector<CVector4f> V = Vectors( Count, 33u );
    std::vector<CVector4f> LoopV = Vectors( Count, 34u );
    std::vector<CVector4f> BatchV = LoopV;
    for ( std::size_t i = 0; i < Count; ++i )
    {
        CMatrix4f LoopM;
        std::memcpy( LoopM.m, LoopV.data(), sizeof LoopM.m );
        LoopV[i] = LoopM * V[i];
    }
    tesk::Transform( *reinterpret_cast<const CMatrix4f*>( BatchV.data() ), V.data(), BatchV.data(), Count );
    CHECK( SameBits( &BatchV[0].x, &LoopV[0].x, 4 * Count ) );
}
