#include "tesk_core/String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <utility>

// A game may build the library without exceptions (-fno-exceptions, or cl without /EHsc).
#if defined( __cpp_exceptions ) || defined( _CPPUNWIND )
#define TESK_EXCEPTIONS 1
#else
#define TESK_EXCEPTIONS 0
#endif

namespace
{
// Without exceptions a null pointer is reported on standard error and ends the program, as the
// standard library's own failures do in such a build.
const char* CheckedText( const char* Text, const char* Where )
{
    if ( Text == nullptr )
    {
#if TESK_EXCEPTIONS
        throw std::invalid_argument( Where );
#else
        std::fprintf( stderr, "%s\n", Where );
        std::abort();
#endif
    }
    return Text;
}

// Takes Left's text, appends with Append and returns the result. If the append throws,
// Left gets its text back, so a failed concatenation loses nothing. Right operands that
// alias Left are read after the take-over and so see an empty text.
template <typename AppendFn>
std::string TakeAndAppend( std::string& Left, AppendFn Append )
{
    std::string Result = std::move( Left );
    Left.clear();
#if TESK_EXCEPTIONS
    try
    {
        Append( Result );
    }
    catch ( ... )
    {
        Left = std::move( Result );
        throw;
    }
#else
    Append( Result );
#endif
    return Result;
}
} // namespace

namespace tesk
{

CString::CString( const char* Text ) : m_String( CheckedText( Text, "CString: null character pointer" ) )
{
}

CString::CString( CString&& Other ) noexcept : m_String( std::move( Other.m_String ) )
{
    Other.m_String.clear();
}

CString& CString::operator=( CString&& Other ) noexcept
{
    if ( this != &Other )
    {
        m_String = std::move( Other.m_String );
        Other.m_String.clear();
    }
    return *this;
}

CString operator+( const CString& Left, const CString& Right )
{
    std::string Result;
    Result.reserve( Left.m_String.size() + Right.m_String.size() );
    Result.append( Left.m_String ).append( Right.m_String );
    return CString( std::move( Result ) );
}

CString operator+( CString&& Left, const CString& Right )
{
    return CString( TakeAndAppend( Left.m_String, [&]( std::string& Result ) { Result.append( Right.m_String ); } ) );
}

CString operator+( const char* Left, const CString& Right )
{
    std::string Result( CheckedText( Left, "CString operator+: null left operand" ) );
    Result.append( Right.m_String );
    return CString( std::move( Result ) );
}

CString operator+( const CString& Left, const char* Right )
{
    std::string Result( Left.m_String );
    Result.append( CheckedText( Right, "CString operator+: null right operand" ) );
    return CString( std::move( Result ) );
}

CString operator+( CString&& Left, const char* Right )
{
    CheckedText( Right, "CString operator+: null right operand" );
    return CString( TakeAndAppend( Left.m_String, [&]( std::string& Result ) { Result.append( Right ); } ) );
}

CString operator+( const CString& Left, char Right )
{
    std::string Result;
    Result.reserve( Left.m_String.size() + 1 );
    Result.append( Left.m_String ).push_back( Right );
    return CString( std::move( Result ) );
}

CString operator+( CString&& Left, char Right )
{
    return CString( TakeAndAppend( Left.m_String, [&]( std::string& Result ) { Result.push_back( Right ); } ) );
}

CString& CString::operator+=( const CString& Right )
{
    m_String.append( Right.m_String );
    return *this;
}

CString& CString::operator+=( const char* Right )
{
    m_String.append( CheckedText( Right, "CString operator+=: null right operand" ) );
    return *this;
}

CString& CString::operator+=( char Right )
{
    m_String.push_back( Right );
    return *this;
}

std::ostream& operator<<( std::ostream& Stream, const CString& Text )
{
    const std::string& Bytes = Text.GetString();
    return Stream.write( Bytes.data(), static_cast<std::streamsize>( std::strlen( Bytes.c_str() ) ) );
}

} // namespace tesk
