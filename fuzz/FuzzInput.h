// Reading fuzz input as a stream of small values, and failing loudly.
//
// Every read past the end yields zeros, so any byte string decodes to a complete program of
// operations and libFuzzer can mutate freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A failed check prints where and what, then aborts: libFuzzer and the replay runner both
// count an abort as a finding, and it ends the process with a non-zero status.
#define TESK_FUZZ_CHECK( Condition )                                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        if ( !( Condition ) )                                                                                          \
        {                                                                                                              \
            std::fprintf( stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #Condition );                       \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while ( false )

class CFuzzInput
{
public:
    CFuzzInput( const std::uint8_t* Data, std::size_t Size ) noexcept : m_Data( Data ), m_Size( Size ) {}

    bool IsEmpty() const noexcept { return m_Size == 0; }

    std::uint8_t TakeByte() noexcept
    {
        if ( m_Size == 0 )
        {
            return 0;
        }
        --m_Size;
        return *m_Data++;
    }

    std::uint32_t TakeWord() noexcept
    {
        std::uint32_t Word = 0;
        for ( int Shift = 0; Shift < 32; Shift += 8 )
        {
            Word |= static_cast<std::uint32_t>( TakeByte() ) << Shift;
        }
        return Word;
    }

    // The raw bits of the next four bytes: every float, NaNs and denormals included.
    float TakeFloat() noexcept
    {
        const std::uint32_t Bits = TakeWord();
        float Value;
        std::memcpy( &Value, &Bits, sizeof( Value ) );
        return Value;
    }

    // Up to Count bytes, fewer at the end of the input.
    std::size_t TakeBytes( char* Out, std::size_t Count ) noexcept
    {
        const std::size_t Taken = Count < m_Size ? Count : m_Size;
        if ( Taken != 0 )
        {
            std::memcpy( Out, m_Data, Taken );
        }
        m_Data += Taken;
        m_Size -= Taken;
        return Taken;
    }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
};
