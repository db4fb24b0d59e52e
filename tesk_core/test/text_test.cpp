/*
 * Checks that a CString holds the expected characters however it came about: empty, from a char
 * array, by copy, by move, or as the result of operator+. The non-empty cases start from two
 * constants and compare GetString() with those or with texts joined by std::string, so CString's
 * concatenation is measured against an independent one. The cases share no state that changes, so
 * they can run in any order.
 */
#include <catch2/catch.hpp>

#include <tesk_core/String.h>

#include <string>
#include <utility>

// Twelve characters and the terminating zero fill the 13 bytes exactly. The size checks count up
// to the terminator, so they expect 12.
static const char HelloWorld[13] = "Hello world!";
static const char* const LoremIpsum = "Lorem ipsum dolor sit amet, illud vitae maiorum ne vis, fugit equidem interesset eos in.";

static const std::string Concatenated = std::string( HelloWorld ) + LoremIpsum;
// The std::string has to come first: LoremIpsum + '!' on the bare pointer would move the pointer
// instead of appending a character.
static const std::string Appended = std::string( LoremIpsum ) + '!';

TEST_CASE( "Create empty CString", "[text]" )
{
    CString s;
    REQUIRE( s.IsEmpty() );
    REQUIRE( s.GetSize() == 0 );
    REQUIRE( s.GetString().empty() );
}

TEST_CASE( "Create CString from char array", "[text]" )
{
    CString s( HelloWorld );
    REQUIRE( !s.IsEmpty() );
    REQUIRE( s.GetSize() == static_cast<int32>( std::char_traits<char>::length( HelloWorld ) ) );
    REQUIRE( s.GetString() == HelloWorld );
}

TEST_CASE( "Create CString with copy constructor", "[text]" )
{
    CString s( HelloWorld );
    CString s2( s );
    REQUIRE( !s2.IsEmpty() );
    REQUIRE( s2.GetSize() == static_cast<int32>( std::char_traits<char>::length( HelloWorld ) ) );
    REQUIRE( s2.GetString() == HelloWorld );
    REQUIRE( s == s2 );
}

TEST_CASE( "Create CString with move constructor", "[text]" )
{
    CString s( HelloWorld );
    // After the move the test looks at s2 alone and asks nothing about what s still holds.
    CString s2( std::move( s ) );
    REQUIRE( !s2.IsEmpty() );
    REQUIRE( s2.GetSize() == static_cast<int32>( std::char_traits<char>::length( HelloWorld ) ) );
    REQUIRE( s2.GetString() == HelloWorld );
}

TEST_CASE( "CString concatenation", "[text]" )
{
    {
        CString s1( HelloWorld );
        CString s2( LoremIpsum );
        CString s3 = s1 + s2;
        REQUIRE( s3.GetString() == Concatenated );
    }
    {
        CString s1( HelloWorld );
        CString s2( LoremIpsum );
        CString s3 = std::move( s1 ) + s2;
        REQUIRE( s3.GetString() == Concatenated );
    }
    {
        CString s2( LoremIpsum );
        // With a char array on the left the operator cannot be a member of CString, so a
        // non-member form has to take this call.
        CString s3 = HelloWorld + s2;
        REQUIRE( s3.GetString() == Concatenated );
    }
    {
        CString s1( HelloWorld );
        CString s2( LoremIpsum );
        CString s3 = s1 + s2;
        REQUIRE( s3.GetString() == Concatenated );
    }
    {
        CString s2( LoremIpsum );
        CString s3 = HelloWorld + s2;
        REQUIRE( s3.GetString() == Concatenated );
    }
    {
        CString s1( HelloWorld );
        CString s2( LoremIpsum );
        CString s3 = std::move( s1 ) + s2;
        REQUIRE( s3.GetString() == Concatenated );
    }
    {
        CString s1( HelloWorld );
        CString s3 = std::move( s1 ) + LoremIpsum;
        REQUIRE( s3.GetString() == Concatenated );
    }
    {
        CString s1( HelloWorld );
        CString s3 = s1 + LoremIpsum;
        REQUIRE( s3.GetString() == Concatenated );
    }
    {
        CString s1( LoremIpsum );
        CString s2 = s1 + '!';
        REQUIRE( s2.GetString() == Appended );
    }
    {
        CString s1( LoremIpsum );
        CString s2 = std::move( s1 ) + '!';
        REQUIRE( s2.GetString() == Appended );
    }
}
