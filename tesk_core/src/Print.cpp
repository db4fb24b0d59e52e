/*
 * Writes vectors, quaternions and matrices to a stream as parenthesised, comma-separated numbers.
 * Each vector or matrix operator builds its whole text in a local buffer, matrices as nested
 * tuples, and then inserts it once, so that the stream's precision and float flags never reach the
 * numbers.
 */
#include "tesk_core/Print.h"

#include "FloatText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace
{

// The longest text: a 4x4 matrix of sixteen numbers, with its separators and parentheses.
constexpr std::size_t TextCapacity = 16 * tesk::text::FloatTextCapacity + 64;

class CText
{
public:
    void Number( float Value ) noexcept
    {
        std::uint32_t Bits;
        std::memcpy( &Bits, &Value, sizeof Bits );
        // Without the sign bit, patterns above infinity's are NaNs, so a NaN prints as "nan"
        // whatever its sign. Testing bits rather than comparing floats also holds under fast-math
        // options.
        if ( ( Bits & 0x7FFFFFFFu ) > 0x7F800000u )
        {
            Append( "nan" );
        }
        else if ( ( Bits & 0x7FFFFFFFu ) == 0x7F800000u )
        {
            Append( ( Bits & 0x80000000u ) ? "-inf" : "inf" );
        }
        else
        {
            m_End = tesk::text::WriteShortest( m_End, Value );
        }
    }

    // ( Values[0], Values[Stride], ... ), Count of them.
    void Tuple( const float* Values, int Count, int Stride ) noexcept
    {
        Append( "(" );
        for ( int i = 0; i < Count; ++i )
        {
            if ( i > 0 )
            {
                Append( ", " );
            }
            Number( Values[i * Stride] );
        }
        Append( ")" );
    }

    // A column-major Size x Size matrix, row by row.
    void Matrix( const float* m, int Size ) noexcept
    {
        Append( "(" );
        for ( int r = 0; r < Size; ++r )
        {
            if ( r > 0 )
            {
                Append( ", " );
            }
            // Row r starts at m[r] and steps a whole column each time: for Size 3, row 1 reads
            // m[1], m[4] and m[7].
            Tuple( m + r, Size, Size );
        }
        Append( ")" );
    }

    std::ostream& WriteTo( std::ostream& Stream ) noexcept
    {
        *m_End = '\0';
        // As a character array: a field width pads the whole text, and nothing else of the
        // stream's formatting applies.
        return Stream << m_Text;
    }

private:
    void Append( const char* Text ) noexcept
    {
        const std::size_t Length = std::strlen( Text );
        // The terminator is left out here; WriteTo adds the only one needed.
        std::memcpy( m_End, Text, Length );
        m_End += Length;
    }

    // A 4x4 matrix adds 10 parentheses and 15 two-character separators, 40 characters, so the 64
    // spare ones also hold the terminator. A larger shape needs a larger TextCapacity.
    char m_Text[TextCapacity] = {};
    // Points into this object's own array, so a copied CText would keep writing to the source's
    // buffer.
    char* m_End = m_Text;
};

} // namespace

namespace tesk
{

std::ostream& operator<<( std::ostream& Stream, const CVector3f& V )
{
    const float Values[3] = { V.x, V.y, V.z };
    CText Text;
    Text.Tuple( Values, 3, 1 );
    return Text.WriteTo( Stream );
}

std::ostream& operator<<( std::ostream& Stream, const CVector4f& V )
{
    const float Values[4] = { V.x, V.y, V.z, V.w };
    CText Text;
    Text.Tuple( Values, 4, 1 );
    return Text.WriteTo( Stream );
}

std::ostream& operator<<( std::ostream& Stream, const CQuaternion& Q )
{
    return Stream << Q.vec4;
}

std::ostream& operator<<( std::ostream& Stream, const CMatrix3f& M )
{
    CText Text;
    Text.Matrix( M.m, 3 );
    return Text.WriteTo( Stream );
}

std::ostream& operator<<( std::ostream& Stream, const CMatrix4f& M )
{
    CText Text;
    Text.Matrix( M.m, 4 );
    return Text.WriteTo( Stream );
}

} // namespace tesk
