// CString: an owned, growable byte string.
//
// The bytes are not interpreted (no encoding, no case folding, no locale). The count is
// explicit, so a CString may hold NUL bytes; text output stops at the first of them.
// Failures of the stored std::string (std::bad_alloc, std::length_error) pass through.
#pragma once

#include "tesk_core/Types.h"

#include <iosfwd>
#include <string>

namespace tesk
{

class CString
{
public:
    CString() noexcept = default;
    // Throws std::invalid_argument for a null pointer; a library built without exceptions
    // writes "CString: null character pointer" to standard error and calls std::abort instead.
    CString( const char* Text );
    CString( const CString& Other ) = default;
    // Takes over Other's storage and leaves Other empty.
    CString( CString&& Other ) noexcept;
    CString& operator=( const CString& Other ) = default;
    // Takes over Other's storage and leaves Other empty.
    CString& operator=( CString&& Other ) noexcept;
    ~CString() = default;

    bool IsEmpty() const noexcept { return m_String.empty(); }
    // The count narrowed to 32 bits: exact for every text shorter than 2^31 bytes.
    int32 GetSize() const noexcept { return static_cast<int32>( static_cast<std::uint32_t>( m_String.size() ) ); }
    const std::string& GetString() const noexcept { return m_String; }

    friend bool operator==( const CString& A, const CString& B ) noexcept { return A.m_String == B.m_String; }
    friend bool operator!=( const CString& A, const CString& B ) noexcept { return !( A == B ); }
    // Byte order, as std::string: bytes compared as unsigned values, a proper prefix first.
    friend bool operator<( const CString& A, const CString& B ) noexcept { return A.m_String < B.m_String; }

    // Append in place, the same bytes as the + of the same operands: a CString whole, by its
    // count (itself included: s += s doubles s); an array up to its first NUL (a null pointer is
    // rejected as by +, with "CString operator+=: null right operand"); one byte, NUL included.
    // A failing append (std::bad_alloc, std::length_error) leaves the text as it was.
    CString& operator+=( const CString& Right );
    CString& operator+=( const char* Right );
    CString& operator+=( char Right );

    friend CString operator+( const CString& Left, const CString& Right );
    friend CString operator+( CString&& Left, const CString& Right );
    friend CString operator+( const char* Left, const CString& Right );
    friend CString operator+( const CString& Left, const char* Right );
    friend CString operator+( CString&& Left, const char* Right );
    friend CString operator+( const CString& Left, char Right );
    friend CString operator+( CString&& Left, char Right );

private:
    explicit CString( std::string&& Text ) noexcept : m_String( std::move( Text ) ) {}

    std::string m_String;
};

// Writes the bytes before the first NUL, unquoted.
std::ostream& operator<<( std::ostream& Stream, const CString& Text );

} // namespace tesk

namespace std
{
// Hashes the bytes as std::hash<std::string> does, so that CString keys unordered containers.
template <>
struct hash<tesk::CString>
{
    size_t operator()( const tesk::CString& Text ) const noexcept { return hash<string>()( Text.GetString() ); }
};
} // namespace std

#if !defined( TESK_NO_GLOBAL_NAMES )
using tesk::CString;
using tesk::operator<<;
#endif
