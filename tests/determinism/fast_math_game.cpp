// A game's program, built once as a game builds it by default and once compiled and linked with
// -ffast-math, whose link brings crtfastmath.o: flush-to-zero and denormals-are-zero for the
// whole process before main. Prints the library's results on inputs that make denormals (and
// one that makes none) outside a tesk::CStrictFloatScope and inside it, and what
// tesk::IsStrictFloatEnvironment() says before, inside and after the scope. check_fast_math.py
// compares the two programs' lines.
//
// Output, one line per result: <name> <kind> outside <words> inside <words>, where kind says what
// may change outside the strict environment ("denormal": a denormal operand, intermediate or
// result; "normal": none; "unchecked": not compared outside); then: strict <0|1> <0|1> <0|1>.
#include <tesk_core/FloatEnvironment.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Trig.h>
#include <tesk_core/Vector.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The inputs, out of the compiler's sight: 0x1.3p-66 squares to a denormal, 0x1p-130 is one.
volatile float SmallInput = 0x1.3p-66f;
volatile float DenormalInput = 0x1p-130f;
volatile float NormalInput = 0.75f;

std::uint32_t Bits( float Value )
{
    std::uint32_t Word;
    std::memcpy( &Word, &Value, sizeof Word );
    return Word;
}

void Append( std::vector<std::uint32_t>& Words, const float* Values, int Count )
{
    for ( int i = 0; i < Count; ++i )
    {
        Words.push_back( Bits( Values[i] ) );
    }
}

struct Result
{
    const char* Name;
    const char* Kind;
    std::vector<std::uint32_t> ( *Compute )();
};

CMatrix4f SmallMatrix()
{
    const float Small = SmallInput;
    CMatrix4f M;
    for ( int i = 0; i < 16; ++i )
    {
        M.m[i] = Small * static_cast<float>( i + 1 );
    }
    return M;
}

std::vector<std::uint32_t> ProductOfSmall()
{
    const CMatrix4f M = SmallMatrix();
    const CMatrix4f P = M * M;
    std::vector<std::uint32_t> Words;
    Append( Words, P.m, 16 );
    return Words;
}

std::vector<std::uint32_t> MatrixTimesSmallVector()
{
    const CMatrix4f M = SmallMatrix();
    const float Small = SmallInput;
    const CVector4f V = M * CVector4f( CVector3f( Small, 2.0f * Small, 3.0f * Small ), Small );
    std::vector<std::uint32_t> Words;
    Append( Words, &V.x, 4 );
    return Words;
}

std::vector<std::uint32_t> DotOfSmall()
{
    const float Small = SmallInput;
    const CVector3f A( Small, 2.0f * Small, 3.0f * Small );
    return { Bits( Dot( A, A ) ) };
}

std::vector<std::uint32_t> ScaledDenormal()
{
    const float Denormal = DenormalInput;
    const CVector3f V = CVector3f( Denormal, 2.0f, Denormal ) * 0x1p20f;
    std::vector<std::uint32_t> Words;
    Append( Words, &V.x, 3 );
    return Words;
}

std::vector<std::uint32_t> DeterminantOfSmall()
{
    // A diagonal of 2^-36 and small elements elsewhere: the determinant is near 2^-144.
    const float Small = SmallInput;
    CMatrix4f M;
    for ( int i = 0; i < 16; ++i )
    {
        M.m[i] = ( i % 5 == 0 ) ? 0x1p-36f : Small * static_cast<float>( i );
    }
    return { Bits( tesk::CalcDeterminant( M ) ) };
}

std::vector<std::uint32_t> ProductOfNormal()
{
    const float Normal = NormalInput;
    CMatrix4f M;
    for ( int i = 0; i < 16; ++i )
    {
        M.m[i] = Normal * static_cast<float>( ( i * 7 ) % 11 );
    }
    const CMatrix4f P = M * M;
    std::vector<std::uint32_t> Words;
    Append( Words, P.m, 16 );
    return Words;
}

std::vector<std::uint32_t> SineOfDenormal()
{
    return { Bits( tesk::Sin( DenormalInput ) ) };
}

const Result Results[] = {
    { "matrix4_product", "denormal", ProductOfSmall },
    { "matrix4_times_vector", "denormal", MatrixTimesSmallVector },
    { "dot", "denormal", DotOfSmall },
    { "vector_times_scalar", "denormal", ScaledDenormal },
    { "determinant", "denormal", DeterminantOfSmall },
    { "matrix4_product_normal", "normal", ProductOfNormal },
    { "sin_denormal", "unchecked", SineOfDenormal },
};

void Print( const std::vector<std::uint32_t>& Words )
{
    for ( const std::uint32_t Word : Words )
    {
        std::printf( " %08x", static_cast<unsigned>( Word ) );
    }
}
} // namespace

int main()
{
    const int Count = static_cast<int>( sizeof Results / sizeof Results[0] );
    std::vector<std::vector<std::uint32_t>> Outside;
    std::vector<std::vector<std::uint32_t>> Inside;
    const bool StrictBefore = tesk::IsStrictFloatEnvironment();
    for ( int i = 0; i < Count; ++i )
    {
        Outside.push_back( Results[i].Compute() );
    }
    bool StrictInside = false;
    {
        const tesk::CStrictFloatScope Strict;
        StrictInside = tesk::IsStrictFloatEnvironment();
        for ( int i = 0; i < Count; ++i )
        {
            Inside.push_back( Results[i].Compute() );
        }
    }
    const bool StrictAfter = tesk::IsStrictFloatEnvironment();
    for ( int i = 0; i < Count; ++i )
    {
        std::printf( "%s %s outside", Results[i].Name, Results[i].Kind );
        Print( Outside[static_cast<std::size_t>( i )] );
        std::printf( " inside" );
        Print( Inside[static_cast<std::size_t>( i )] );
        std::printf( "\n" );
    }
    std::printf( "strict %d %d %d\n", StrictBefore ? 1 : 0, StrictInside ? 1 : 0, StrictAfter ? 1 : 0 );
    return 0;
}
