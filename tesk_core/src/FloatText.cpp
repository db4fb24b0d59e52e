#include "FloatText.h"

#include <charconv>
#include <cstdint>
#include <cstring>

// libstdc++ declares std::to_chars for float with the feature macro (from 11 on); libc++ has it
// from 14 on without the macro, emscripten's libc++ 13 not at all.
#if defined( __cpp_lib_to_chars ) || ( defined( _LIBCPP_VERSION ) && _LIBCPP_VERSION >= 14000 )
#define TESK_FLOAT_TO_CHARS 1
#else
#define TESK_FLOAT_TO_CHARS 0
#endif

namespace
{

// An unsigned integer of up to 13 32-bit words, the least significant first: enough for the
// largest value below, 2^26 * 5^151 (377 bits).
class CBigUnsigned
{
public:
    explicit CBigUnsigned( std::uint32_t Value ) noexcept : m_Words{ Value }, m_Count( Value != 0 ? 1 : 0 ) {}

    void Multiply( std::uint32_t Factor ) noexcept
    {
        std::uint64_t Carry = 0;
        for ( int i = 0; i < m_Count; ++i )
        {
            const std::uint64_t Product = std::uint64_t( m_Words[i] ) * Factor + Carry;
            m_Words[i] = static_cast<std::uint32_t>( Product );
            Carry = Product >> 32;
        }
        if ( Carry != 0 )
        {
            m_Words[m_Count++] = static_cast<std::uint32_t>( Carry );
        }
    }

    // Divides in place and returns the remainder.
    std::uint32_t Divide( std::uint32_t Divisor ) noexcept
    {
        std::uint64_t Remainder = 0;
        for ( int i = m_Count - 1; i >= 0; --i )
        {
            const std::uint64_t Part = ( Remainder << 32 ) | m_Words[i];
            m_Words[i] = static_cast<std::uint32_t>( Part / Divisor );
            Remainder = Part % Divisor;
        }
        while ( m_Count > 0 && m_Words[m_Count - 1] == 0 )
        {
            --m_Count;
        }
        return static_cast<std::uint32_t>( Remainder );
    }

    bool IsZero() const noexcept { return m_Count == 0; }

private:
    std::uint32_t m_Words[13];
    int m_Count;
};

// A positive decimal D[0].D[1]D[2]... times 10^Point, without trailing zeros.
struct SDecimal
{
    char Digits[120];
    int Count;
    int Point;
};

void StripTrailingZeros( SDecimal& D ) noexcept
{
    while ( D.Count > 1 && D.Digits[D.Count - 1] == '0' )
    {
        --D.Count;
    }
}

// The exact decimal of Mantissa * 2^Exponent (Mantissa > 0, below 2^26). For a negative
// exponent that is Mantissa * 5^-Exponent * 10^Exponent.
SDecimal Exact( std::uint32_t Mantissa, int Exponent ) noexcept
{
    CBigUnsigned Value( Mantissa );
    for ( int Left = Exponent; Left > 0; Left -= 31 )
    {
        Value.Multiply( std::uint32_t( 1 ) << ( Left < 31 ? Left : 31 ) );
    }
    for ( int Left = -Exponent; Left > 0; Left -= 13 )
    {
        std::uint32_t Power = 1;
        for ( int i = 0; i < ( Left < 13 ? Left : 13 ); ++i )
        {
            Power *= 5;
        }
        Value.Multiply( Power );
    }
    // Nine digits at a time, the lowest first, then reversed.
    char Reversed[sizeof( SDecimal::Digits )] = {};
    int Count = 0;
    while ( !Value.IsZero() )
    {
        std::uint32_t Group = Value.Divide( 1000000000u );
        for ( int i = 0; i < 9; ++i )
        {
            Reversed[Count++] = static_cast<char>( '0' + Group % 10 );
            Group /= 10;
        }
    }
    while ( Count > 1 && Reversed[Count - 1] == '0' )
    {
        --Count;
    }
    SDecimal Result;
    for ( int i = 0; i < Count; ++i )
    {
        Result.Digits[i] = Reversed[Count - 1 - i];
    }
    Result.Count = Count;
    Result.Point = Count - 1 + ( Exponent < 0 ? Exponent : 0 );
    StripTrailingZeros( Result );
    return Result;
}

// -1, 0, 1 as A is below, equal to or above B.
int Compare( const SDecimal& A, const SDecimal& B ) noexcept
{
    if ( A.Point != B.Point )
    {
        return A.Point < B.Point ? -1 : 1;
    }
    const int Common = A.Count < B.Count ? A.Count : B.Count;
    const int Order = std::memcmp( A.Digits, B.Digits, static_cast<std::size_t>( Common ) );
    if ( Order != 0 )
    {
        return Order < 0 ? -1 : 1;
    }
    return A.Count == B.Count ? 0 : ( A.Count < B.Count ? -1 : 1 );
}

// V's first Length digits, cut off (Up false) or increased by one in the last of them (Up true).
SDecimal Cut( const SDecimal& V, int Length, bool Up ) noexcept
{
    SDecimal Result;
    std::memcpy( Result.Digits, V.Digits, static_cast<std::size_t>( Length ) );
    Result.Count = Length;
    Result.Point = V.Point;
    if ( Up )
    {
        int i = Length - 1;
        while ( i >= 0 && Result.Digits[i] == '9' )
        {
            Result.Digits[i--] = '0';
        }
        if ( i >= 0 )
        {
            ++Result.Digits[i];
        }
        else
        {
            Result.Digits[0] = '1';
            Result.Count = 1;
            ++Result.Point;
        }
    }
    StripTrailingZeros( Result );
    return Result;
}

char* WriteDigits( char* Out, const char* Digits, int Count ) noexcept
{
    std::memcpy( Out, Digits, static_cast<std::size_t>( Count ) );
    return Out + Count;
}

} // namespace

namespace tesk::text
{

char* WriteShortestOwn( char* First, float Value ) noexcept
{
    std::uint32_t Bits;
    std::memcpy( &Bits, &Value, sizeof Bits );
    char* Out = First;
    if ( Bits & 0x80000000u )
    {
        *Out++ = '-';
    }
    const std::uint32_t Field = ( Bits >> 23 ) & 0xFFu;
    const std::uint32_t Fraction = Bits & 0x7FFFFFu;
    if ( Field == 0 && Fraction == 0 )
    {
        *Out++ = '0';
        return Out;
    }
    // Value = m 2^e; the floats next to it lie half a step away on either side, a quarter step
    // below a power of two (not the smallest normal, whose lower neighbour is a full step away).
    const std::uint32_t m = Field == 0 ? Fraction : ( Fraction | 0x800000u );
    const int e = ( Field == 0 ? 1 : static_cast<int>( Field ) ) - 150;
    const bool NarrowBelow = Fraction == 0 && Field > 1;
    const SDecimal V = Exact( m, e );
    const SDecimal High = Exact( 4 * m + 2, e - 2 );
    const SDecimal Low = Exact( NarrowBelow ? 4 * m - 1 : 4 * m - 2, e - 2 );
    // A text exactly halfway reads back to the float with the even mantissa.
    const bool BoundsReadBack = ( m & 1 ) == 0;

    // The fewest digits that read back: of the cut-off and the increased form of that length, the
    // one that reads back; of both, the nearer; of two as near, the one with an even last digit.
    SDecimal Chosen = V;
    for ( int Length = 1; Length < V.Count; ++Length )
    {
        const SDecimal Down = Cut( V, Length, false );
        const SDecimal Up = Cut( V, Length, true );
        const int DownOrder = Compare( Down, Low );
        const int UpOrder = Compare( Up, High );
        const bool DownReadsBack = DownOrder > 0 || ( DownOrder == 0 && BoundsReadBack );
        const bool UpReadsBack = UpOrder < 0 || ( UpOrder == 0 && BoundsReadBack );
        if ( !DownReadsBack && !UpReadsBack )
        {
            continue;
        }
        bool TakeUp = UpReadsBack;
        if ( DownReadsBack && UpReadsBack )
        {
            // The digits after the cut against one half of the last digit kept.
            const char Next = V.Digits[Length];
            const bool Half = Next == '5' && V.Count == Length + 1;
            TakeUp = Half ? ( ( V.Digits[Length - 1] - '0' ) & 1 ) != 0 : Next >= '5';
        }
        Chosen = TakeUp ? Up : Down;
        break;
    }

    // Scientific: d.ddde+XX, at least two exponent digits.
    const int Exponent = Chosen.Point;
    const int ExponentDigits = ( Exponent >= 100 || Exponent <= -100 ) ? 3 : 2;
    const int ScientificLength = Chosen.Count + ( Chosen.Count > 1 ? 1 : 0 ) + 2 + ExponentDigits;
    // Fixed: an integer keeps its exact digits (only an integer's digits can read back with no
    // fractional digit: every float below 2^24 that is near an integer is that integer).
    const bool Integer = Chosen.Count <= Chosen.Point + 1;
    const int FixedLength =
        Integer ? V.Point + 1 : ( Chosen.Point >= 0 ? Chosen.Count + 1 : Chosen.Count + 1 - Chosen.Point );
    if ( FixedLength <= ScientificLength )
    {
        if ( Integer )
        {
            Out = WriteDigits( Out, V.Digits, V.Count );
            for ( int i = V.Count; i <= V.Point; ++i )
            {
                *Out++ = '0';
            }
        }
        else if ( Chosen.Point >= 0 )
        {
            Out = WriteDigits( Out, Chosen.Digits, Chosen.Point + 1 );
            *Out++ = '.';
            Out = WriteDigits( Out, Chosen.Digits + Chosen.Point + 1, Chosen.Count - Chosen.Point - 1 );
        }
        else
        {
            *Out++ = '0';
            *Out++ = '.';
            for ( int i = -1; i > Chosen.Point; --i )
            {
                *Out++ = '0';
            }
            Out = WriteDigits( Out, Chosen.Digits, Chosen.Count );
        }
        return Out;
    }
    *Out++ = Chosen.Digits[0];
    if ( Chosen.Count > 1 )
    {
        *Out++ = '.';
        Out = WriteDigits( Out, Chosen.Digits + 1, Chosen.Count - 1 );
    }
    *Out++ = 'e';
    *Out++ = Exponent < 0 ? '-' : '+';
    int Magnitude = Exponent < 0 ? -Exponent : Exponent;
    char Reversed[3];
    int Count = 0;
    do
    {
        Reversed[Count++] = static_cast<char>( '0' + Magnitude % 10 );
        Magnitude /= 10;
    } while ( Magnitude != 0 );
    if ( Count < 2 )
    {
        Reversed[Count++] = '0';
    }
    while ( Count > 0 )
    {
        *Out++ = Reversed[--Count];
    }
    return Out;
}

char* WriteShortest( char* First, float Value ) noexcept
{
#if TESK_FLOAT_TO_CHARS
    return std::to_chars( First, First + FloatTextCapacity, Value ).ptr;
#else
    return WriteShortestOwn( First, Value );
#endif
}

bool WriteShortestUsesToChars() noexcept
{
    return TESK_FLOAT_TO_CHARS != 0;
}

} // namespace tesk::text
