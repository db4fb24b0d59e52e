// Prints a digest of the library's results per operation over fixed inputs. Every toolchain
// and instruction set must print the same lines (expected.txt). The operations that take a
// sine and cosine (FromAxisAngle, the hemisphere draw) are digested only where they take
// tesk::SinCos, with TESK_PORTABLE_TRIG (expected-portable-trig.txt): with the C runtime's sinf
// and cosf their last bits differ between runtimes.
#include <tesk_core/Matrix3f.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Print.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>
#include <tesk_core/Trig.h>
#include <tesk_core/Vector.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// FNV-1a over the results. NaNs count as one value: which operand's payload survives an
// operation depends on the order in which a compiler hands over commutative operands. NaNs are
// told by their bits, which fast-math (a user's unit may digest with it) cannot fold away.
class CDigest
{
public:
    void Add( float Value )
    {
        std::uint32_t Word;
        std::memcpy( &Word, &Value, sizeof Word );
        if ( ( Word & 0x7F800000u ) == 0x7F800000u && ( Word & 0x007FFFFFu ) != 0 )
        {
            Word = 0x7FC00000u;
        }
        Add( Word );
    }
    void Add( bool Value ) { Add( std::uint32_t( Value ? 1u : 0u ) ); }
    void Add( std::uint32_t Word )
    {
        for ( int i = 0; i < 4; ++i )
        {
            m_Hash = ( m_Hash ^ ( ( Word >> ( 8 * i ) ) & 0xFFu ) ) * 0x100000001B3ull;
        }
        ++m_Count;
    }
    void Add( const CVector3f& V )
    {
        Add( V.x );
        Add( V.y );
        Add( V.z );
    }
    void Add( const CVector4f& V )
    {
        Add( V.xyz );
        Add( V.w );
    }
    void Add( const CQuaternion& Q ) { Add( Q.vec4 ); }
    void Add( const CMatrix3f& M )
    {
        for ( float Element : M.m )
        {
            Add( Element );
        }
    }
    void Add( const CMatrix4f& M )
    {
        for ( float Element : M.m )
        {
            Add( Element );
        }
    }

    // Each byte of a text.
    void Add( const std::string& Text )
    {
        for ( const char Byte : Text )
        {
            Add( std::uint32_t( static_cast<unsigned char>( Byte ) ) );
        }
    }

    void Print( const char* Name ) const
    {
        std::printf( "%-32s %8lu %016llx\n", Name, static_cast<unsigned long>( m_Count ),
                     static_cast<unsigned long long>( m_Hash ) );
    }

private:
    std::uint64_t m_Hash = 0xCBF29CE484222325ull;
    std::uint64_t m_Count = 0;
};

// Input floats of several kinds, each kind a stretch of the sequence: uniform in [-1, 1],
// small integers with many exact zeros, wide exponents of both signs, and raw bit patterns
// (infinities and NaNs included).
class CInputs
{
public:
    float Next()
    {
        const int Kind = static_cast<int>( ( m_Index++ / 97 ) % 4 );
        switch ( Kind )
        {
        case 0:
            return m_Random.NextFloat() * 2.0f - 1.0f;
        case 1:
            return std::floor( m_Random.NextFloat() * 9.0f ) - 4.0f;
        case 2:
        {
            const float Mantissa = m_Random.NextFloat() * 2.0f - 1.0f;
            const int Exponent = static_cast<int>( m_Random.NextFloat() * 60.0f ) - 30;
            return std::ldexp( Mantissa, Exponent );
        }
        default:
        {
            const std::uint32_t Word = CRandom::Hash( m_Random.Position++, 0x5EEDu );
            float Value;
            std::memcpy( &Value, &Word, sizeof Value );
            return Value;
        }
        }
    }
    CVector3f Vector3()
    {
        const float x = Next();
        const float y = Next();
        const float z = Next();
        return CVector3f( x, y, z );
    }
    CVector4f Vector4()
    {
        const CVector3f v = Vector3();
        return CVector4f( v, Next() );
    }
    CQuaternion Quaternion() { return CQuaternion( Vector4() ); }
    CMatrix3f Matrix3()
    {
        CMatrix3f M;
        for ( float& Element : M.m )
        {
            Element = Next();
        }
        return M;
    }
    CMatrix4f Matrix4()
    {
        CMatrix4f M;
        for ( float& Element : M.m )
        {
            Element = Next();
        }
        // Every fifth an affine transform, every seventh singular (two equal columns).
        if ( m_Index % 5 == 0 )
        {
            M.m[3] = M.m[7] = M.m[11] = 0.0f;
            M.m[15] = 1.0f;
        }
        if ( m_Index % 7 == 0 )
        {
            std::memcpy( &M.m[4], &M.m[0], 4 * sizeof( float ) );
        }
        return M;
    }

private:
    CRandom m_Random{ 0x0BADF00Du, 0x1234u };
    std::uint32_t m_Index = 0;
};

const int Count = 20000;

// Angles: in [-8, 8] and in [-4096, 4096] (a hash as a signed integer, scaled by a power of two:
// no arithmetic that a fast-math unit could regroup), then the kinds of CInputs (huge values,
// infinities and NaNs among its raw bit patterns).
class CAngles
{
public:
    float Next()
    {
        const auto Hash = static_cast<std::int32_t>( CRandom::Hash( m_Position++, 0x51Cu ) );
        switch ( m_Index++ % 3 )
        {
        case 0:
            return static_cast<float>( Hash ) * 0x1p-28f;
        case 1:
            return static_cast<float>( Hash ) * 0x1p-19f;
        default:
            return m_Other.Next();
        }
    }

private:
    CInputs m_Other;
    std::uint32_t m_Position = 0x7A16u;
    std::uint32_t m_Index = 0;
};

#if defined( TESK_PORTABLE_TRIG ) && TESK_PORTABLE_TRIG
// The draws of the five [matrix] test cases of tesk_core_test, in their order, for 120000
// iterations each from one start position: the same digest everywhere means the same inputs.
// Only what the sampler returns is digested: what the test makes of it (the box vectors, the
// uniform scale) is the test unit's own arithmetic, which a fast-math unit may fuse.
void AddBoxVectorDraws( CRandom& Random, CDigest& D )
{
    D.Add( Random.NextHemisphereVector() );
    D.Add( Random.NextFloat() );
}

void DigestTestDraws()
{
    const int Iterations = 120000;
    const std::uint32_t Start = 0x2545F491u;
    {
        CDigest D;
        CRandom Random( Start, 0 );
        for ( int Block = 0; Block < 2; ++Block )
        {
            for ( int i = 0; i < Iterations; ++i )
            {
                D.Add( Random.NextHemisphereVector() );
            }
        }
        for ( int i = 0; i < Iterations; ++i )
        {
            D.Add( Random.NextHemisphereVector() );
            D.Add( Random.NextHemisphereVector() );
        }
        D.Print( "draws: FromTwoVectors" );
    }
    {
        CDigest D;
        CRandom Random( Start, 0 );
        for ( int i = 0; i < Iterations; ++i )
        {
            D.Add( Random.NextFloat() * tesk::TwoPi );
            D.Add( Random.NextHemisphereVector() );
            D.Add( Random.NextHemisphereVector() );
        }
        D.Print( "draws: Rotation matrices 1" );
    }
    {
        CDigest D;
        CRandom Random( Start, 0 );
        for ( int i = 0; i < 2 * Iterations; ++i )
        {
            D.Add( Random.NextFloat() * tesk::TwoPi );
            D.Add( Random.NextHemisphereVector() );
        }
        D.Print( "draws: 4x4 Inverse" );
    }
    {
        CDigest D;
        CRandom Random( Start, 0 );
        for ( int i = 0; i < Iterations; ++i )
        {
            AddBoxVectorDraws( Random, D );
            D.Add( Random.NextFloat() * tesk::TwoPi );
            D.Add( Random.NextHemisphereVector() );
            AddBoxVectorDraws( Random, D );
        }
        D.Print( "draws: TRS matrices" );
    }
    {
        CDigest D;
        CRandom Random( Start, 0 );
        for ( int i = 0; i < Iterations; ++i )
        {
            AddBoxVectorDraws( Random, D );
            D.Add( Random.NextFloat() * tesk::TwoPi );
            D.Add( Random.NextHemisphereVector() );
            D.Add( Random.NextFloat() );
        }
        D.Print( "draws: TRS uniform scaling" );
    }
}
#endif
} // namespace

int main()
{
    CInputs In;
    {
        CDigest D;
        CRandom Random( 0xFFFFF000u, 0 );
        for ( int i = 0; i < Count; ++i )
        {
            D.Add( CRandom::Hash( static_cast<std::uint32_t>( i ) * 2654435761u, static_cast<std::uint32_t>( i ) ) );
            D.Add( Random.NextFloat() );
        }
        D.Print( "random" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CVector3f a = In.Vector3();
            const CVector3f b = In.Vector3();
            const float s = In.Next();
            D.Add( -a );
            D.Add( a + b );
            D.Add( a * s );
            D.Add( Dot( a, b ) );
            D.Add( Cross( a, b ) );
            D.Add( AlmostEqual( a.x, b.x, std::fabs( s ) ) );
            D.Add( AlmostEqual( a, a + b * 1e-6f ) );
            D.Add( AlmostEqual( CVector4f( a, s ), CVector4f( a + b * 1e-6f, s ) ) );
        }
        D.Print( "vector" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CVector3f a = In.Vector3();
            const CVector3f b = In.Vector3();
            const CQuaternion p = In.Quaternion();
            const CQuaternion q = In.Quaternion();
            D.Add( CQuaternion::FromTwoVectors( a, b ) );
            D.Add( CQuaternion::FromTwoVectors( a, -a ) );
            D.Add( CQuaternion::FromTwoVectors( a, a ) );
            D.Add( p.CalcNormalized() );
            D.Add( p.CalcInverse() );
            D.Add( p * q );
            D.Add( p.CalcRotatedVector( a ) );
            D.Add( p.CalcRotationMatrix() );
        }
        D.Print( "quaternion" );
    }
    {
        // Inputs of their own, so that the lines above and below keep theirs.
        CInputs Own;
        // Unit quaternions, pairs of them close together, opposite and equal; T in [-1, 2] and
        // raw floats.
        const auto Unit = [&Own]() { return Own.Quaternion().CalcNormalized(); };
        const auto Pair = [&]( int i, CQuaternion& p, CQuaternion& q )
        {
            p = Unit();
            switch ( i % 5 )
            {
            case 0:
                q = Own.Quaternion();
                break;
            case 1:
                q = Unit();
                break;
            case 2:
                // Turned from p by about 2^-k, k up to 26: the library's arithmetic, not this
                // unit's, which a fast-math build may fuse.
                q = Nlerp( p, Unit(), std::ldexp( 1.0f, -( i % 27 ) ) );
                break;
            case 3:
                q = CQuaternion( -p.vec4.x, -p.vec4.y, -p.vec4.z, -p.vec4.w );
                break;
            default:
                q = p;
                break;
            }
        };
        CDigest Compare;
        CDigest Interpolate;
        CDigest Spherical;
        for ( int i = 0; i < Count; ++i )
        {
            CQuaternion p;
            CQuaternion q;
            Pair( i, p, q );
            const CQuaternion r = Own.Quaternion();
            // r with x moved by up to 2^7 ulps, on the bits.
            CQuaternion Near = r;
            const std::uint32_t Moved =
                tesk::FloatBits( r.vec4.x ) + ( CRandom::Hash( static_cast<std::uint32_t>( i ), 7u ) & 0xFFu );
            std::memcpy( &Near.vec4.x, &Moved, sizeof Moved );
            const float t = ( i % 3 == 0 ) ? Own.Next() : std::ldexp( static_cast<float>( i % 97 ), -5 ) - 1.0f;
            Compare.Add( Dot( p, q ) );
            Compare.Add( Dot( r, q ) );
            Compare.Add( p == q );
            // r against its copy: false where r holds a NaN.
            const CQuaternion Copy = r;
            Compare.Add( r == Copy );
            Compare.Add( r != q );
            Compare.Add( AlmostEqual( p, q ) );
            Compare.Add( AlmostEqual( r, Near ) );
            Compare.Add( r == Near );
            Interpolate.Add( Nlerp( p, q, t ) );
            Interpolate.Add( Nlerp( r, q, t ) );
            Spherical.Add( Slerp( p, q, t ) );
            Spherical.Add( Slerp( r, q, t ) );
        }
        Compare.Print( "quaternion: compare, dot" );
        Interpolate.Print( "quaternion: nlerp" );
        Spherical.Print( "quaternion: slerp" );
        CDigest FromMatrix;
        for ( int i = 0; i < Count; ++i )
        {
            // Rotations of every branch (each component of the quaternion the largest in turn),
            // and raw matrices.
            CQuaternion p = Unit();
            std::swap( p.Components()[0], p.Components()[i % 4] );
            FromMatrix.Add( CQuaternion::FromRotationMatrix( p.CalcRotationMatrix() ) );
            FromMatrix.Add( CQuaternion::FromRotationMatrix( Own.Matrix3() ) );
        }
        FromMatrix.Print( "quaternion: from rotation matrix" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CMatrix3f A = In.Matrix3();
            const CMatrix3f B = In.Matrix3();
            const CVector3f v = In.Vector3();
            D.Add( A * B );
            D.Add( A * v );
            D.Add( A.CalcTranspose() );
            D.Add( AlmostEqual( A, B ) );
            D.Add( AlmostEqual( A, A.CalcTranspose() ) );
        }
        D.Print( "matrix3" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CMatrix4f A = In.Matrix4();
            const CMatrix4f B = In.Matrix4();
            const CVector4f v = In.Vector4();
            const float s = In.Next();
            const CMatrix3f L = In.Matrix3();
            const CVector3f t = In.Vector3();
            D.Add( CMatrix4f( L, t ) );
            D.Add( A * B );
            D.Add( A * v );
            D.Add( A * s );
            D.Add( A.CalcTranspose() );
            D.Add( A.GetTranslation() );
            D.Add( AlmostEqual( A, B ) );
            D.Add( AlmostEqual( A, A * ( 1.0f + 1e-7f ) ) );
        }
        D.Print( "matrix4" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CMatrix4f A = In.Matrix4();
            CMatrix4f Inverse = CMatrix4f::Identity();
            D.Add( CalcDeterminant( A ) );
            D.Add( CalcInverse( A ) );
            D.Add( CalcInverseWithCheck( A, Inverse ) );
            D.Add( Inverse );
        }
        D.Print( "inverse" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CVector3f T = In.Vector3();
            const CMatrix4f R = In.Matrix4();
            const CVector3f S = In.Vector3();
            const float u = In.Next();
            CMatrix4f Translate = CMatrix4f::Identity();
            Translate.m[12] = T.x;
            Translate.m[13] = T.y;
            Translate.m[14] = T.z;
            D.Add( CMatrix4f::BuildTransform( T, R, S ) );
            D.Add( CMatrix4f::BuildTransform( T, R, u ) );
            D.Add( CMatrix4f::BuildTransform( Translate, R, In.Matrix4() ) );
        }
        D.Print( "transform" );
    }
    {
        CDigest D;
        CAngles Angles;
        for ( int i = 0; i < 4 * Count; ++i )
        {
            const float x = Angles.Next();
            float s;
            float c;
            tesk::SinCos( x, s, c );
            D.Add( tesk::Sin( x ) );
            D.Add( tesk::Cos( x ) );
            D.Add( s );
            D.Add( c );
        }
        D.Print( "trig" );
    }
    // The everyday operations, from inputs of their own, so that the lines above keep their values.
    CInputs More;
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CVector3f a = More.Vector3();
            const CVector3f b = More.Vector3();
            const float s = More.Next();
            const float t = More.Next();
            D.Add( a - b );
            D.Add( s * a );
            D.Add( a / s );
            CVector3f v = a;
            D.Add( v += b );
            D.Add( v -= a );
            D.Add( v *= s );
            D.Add( v /= t );
            D.Add( a == b );
            // Against a copy of itself: a NaN component makes even that unequal.
            const CVector3f Copy = a;
            D.Add( a == Copy );
            D.Add( a != CVector3f( a.x, a.y, b.z ) );
            D.Add( a.CalcLengthSquared() );
            D.Add( a.CalcLength() );
            D.Add( a.CalcNormalized() );
            D.Add( CalcDistance( a, b ) );
            D.Add( Lerp( a, b, t ) );
            D.Add( Lerp( a, b, 0.0f ) );
            D.Add( Lerp( a, b, 1.0f ) );
        }
        D.Print( "vector: everyday" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CVector4f p = More.Vector4();
            const CVector4f q = More.Vector4();
            const float s = More.Next();
            D.Add( p + q );
            D.Add( p - q );
            D.Add( -p );
            D.Add( p * s );
            D.Add( s * p );
            D.Add( p / s );
            CVector4f v = p;
            D.Add( v += q );
            D.Add( v -= p );
            D.Add( v *= s );
            D.Add( v /= s );
            D.Add( p == q );
            const CVector4f Copy = p;
            D.Add( p == Copy );
            D.Add( p != CVector4f( p.xyz, q.w ) );
            D.Add( Dot( p, q ) );
        }
        D.Print( "vector4: everyday" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            CMatrix3f A = More.Matrix3();
            // Every seventh singular: two equal columns.
            if ( i % 7 == 0 )
            {
                std::memcpy( &A.m[3], &A.m[0], 3 * sizeof( float ) );
            }
            const CMatrix3f B = More.Matrix3();
            D.Add( CalcDeterminant( A ) );
            D.Add( CalcInverse( A ) );
            D.Add( A == B );
            const CMatrix3f Copy = A;
            D.Add( A == Copy );
            D.Add( A( 1, 2 ) );
            D.Add( A.GetColumn( i % 3 ) );
        }
        D.Print( "matrix3: everyday" );
    }
    {
        CDigest D;
        for ( int i = 0; i < Count; ++i )
        {
            const CMatrix4f M = More.Matrix4();
            const CVector3f p = More.Vector3();
            const CVector3f T = More.Vector3();
            const CQuaternion R = More.Quaternion();
            const CVector3f S = More.Vector3();
            D.Add( M.CalcTransformedPoint( p ) );
            D.Add( M.CalcTransformedDirection( p ) );
            D.Add( CMatrix4f::BuildTransform( T, R, S ) );
            D.Add( CMatrix4f::BuildTransform( T, R, S.y ) );
            const CMatrix4f Copy = M;
            D.Add( M == Copy );
            D.Add( M != CMatrix4f::Identity() );
            D.Add( M( 3, 1 ) );
            D.Add( M.GetColumn( i % 4 ) );
        }
        D.Print( "matrix4: everyday" );
    }
    {
        // The printed texts: the same bytes from every standard library.
        CDigest D;
        for ( int i = 0; i < Count / 20; ++i )
        {
            std::ostringstream Text;
            Text << More.Vector3() << More.Vector4() << More.Quaternion() << More.Matrix3() << More.Matrix4();
            D.Add( Text.str() );
        }
        D.Print( "print" );
    }
#if defined( TESK_PORTABLE_TRIG ) && TESK_PORTABLE_TRIG
    {
        CDigest D;
        CAngles Angles;
        for ( int i = 0; i < Count; ++i )
        {
            const CVector3f Axis = In.Vector3();
            const float Angle = Angles.Next();
            D.Add( CQuaternion::FromAxisAngle( Axis, Angle ) );
            D.Add( CMatrix3f::FromAxisAngle( Axis, Angle ) );
        }
        D.Print( "axis-angle" );
    }
    {
        CDigest D;
        CRandom Random( 0xFFFFF000u, 0 );
        for ( int i = 0; i < 4 * Count; ++i )
        {
            D.Add( Random.NextHemisphereVector() );
        }
        D.Print( "hemisphere" );
    }
    DigestTestDraws();
#endif
    return 0;
}
