/*
 * Checks CString against std::string, which serves as the reference for its bytes, order and hash.
 * Most tests walk a table of labelled cases, build a fresh CString from each row and compare
 * GetString() with the expected bytes. Texts with a NUL inside recur throughout, because a
 * character pointer ends at its first NUL while a CString counts its bytes, and the two must not
 * be mixed up. Texts long enough for the heap show by their data pointer whether storage was moved
 * or copied.
 */
#include <catch2/catch.hpp>

#include <tesk_core/String.h>

#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace
{
// Only '+' with a NUL character can put a NUL byte inside a CString.
CString WithNul( const char* Before, const char* After )
{
    // WithNul( "ab", "cd" ) gives the five bytes a, b, NUL, c, d, and WithNul( "ab", "" ) gives
    // three, ending in the NUL.
    return ( CString( Before ) + '\0' ) + After;
}

std::string Printed( const CString& Text )
{
    std::ostringstream Stream;
    Stream << Text;
    return Stream.str();
}

// Heap storage keeps its address when it changes owner, whereas a short text may sit inside the
// string object and get a new address with each object. The pointer comparisons below therefore
// need this text.
const char* const LongText = "a text well past any small-string buffer, so that it lives on the heap";
} // namespace

static_assert( sizeof( CString ) == sizeof( std::string ), "CString stores nothing but its string" );
// Containers such as std::vector move their elements on growth only if the move cannot throw, and
// copy them otherwise.
static_assert( std::is_nothrow_move_constructible<CString>::value, "" );
static_assert( std::is_nothrow_default_constructible<CString>::value, "" );

TEST_CASE( "CString construction", "[string]" )
{
    // Expected is a std::string and not a character pointer, so a row can state bytes and a count
    // that do not depend on a terminating NUL.
    struct Case
    {
        const char* Label;
        const char* Text;
        std::string Expected;
    };
    // In the NUL row the literal holds ab, NUL, cd, but it is passed as a pointer, so the expected
    // text is "ab" with size 2.
    const Case Cases[] = {
        { "empty array", "", ""s },
        { "one character", "x", "x"s },
        { "text", "Hello world!", "Hello world!"s },
        { "stops at the first NUL", "ab\0cd", "ab"s },
        { "bytes above 127", "\xD7\xFF", "\xD7\xFF"s },
        { "long text", LongText, std::string( LongText ) },
    };
    for ( const Case& C : Cases )
    {
        // Catch prints this label only if a check in the same pass of the loop fails, which tells
        // the rows apart.
        INFO( C.Label );
        CString s( C.Text );
        CHECK( s.GetString() == C.Expected );
        // GetSize() is compared as an int32, so the unsigned size of the expected text is cast
        // first.
        CHECK( s.GetSize() == static_cast<int32>( C.Expected.size() ) );
        CHECK( s.IsEmpty() == C.Expected.empty() );
        // The byte just past the text must be the terminator, so that c_str() can be handed to
        // code expecting a C string.
        CHECK( s.GetString().c_str()[C.Expected.size()] == '\0' );
    }

    CString Default;
    CHECK( Default.IsEmpty() );
    CHECK( Default.GetSize() == 0 );
    CHECK( Default.GetString().empty() );
    CHECK( Default == CString( "" ) );
}

TEST_CASE( "CString rejects a null character pointer", "[string]" )
{
    // Held in a typed variable so that the calls below receive a const char* that happens to be
    // null, not the literal nullptr.
    const char* Null = nullptr;
    const CString Text( "abc" );
    CString Expiring( "abc" );
    CHECK_THROWS_AS( CString( Null ), std::invalid_argument );
    CHECK_THROWS_AS( Null + Text, std::invalid_argument );
    CHECK_THROWS_AS( Text + Null, std::invalid_argument );
    CHECK_THROWS_AS( std::move( Expiring ) + Null, std::invalid_argument );
    // The rejected call took nothing.
    CHECK( Expiring.GetString() == "abc" );
}

TEST_CASE( "CString copy is independent and complete", "[string]" )
{
    // Covers the empty text, a short one, one on the heap and one whose copy would be cut to "ab"
    // if it were made through a character pointer.
    const CString Sources[] = { CString(), CString( "Hello world!" ), CString( LongText ), WithNul( "ab", "cd" ) };
    for ( const CString& Source : Sources )
    {
        INFO( Source.GetString() );
        CString Copy( Source );
        CHECK( Copy == Source );
        CHECK( Copy.GetString() == Source.GetString() );
        CHECK( Copy.GetSize() == Source.GetSize() );
        // Different data pointers prove that the copy owns its bytes. An empty text has none to
        // share, so its address is not checked.
        if ( !Source.IsEmpty() )
        {
            CHECK( Copy.GetString().data() != Source.GetString().data() );
        }
        // Copy assignment is checked apart from copy construction, onto an object that already
        // exists.
        CString Assigned;
        Assigned = Source;
        CHECK( Assigned == Source );
    }
}

TEST_CASE( "CString move takes the text and leaves the source empty and usable", "[string]" )
{
    // The s suffix keeps the whole literal, so the last text has five bytes and not two.
    const std::string Texts[] = { ""s, "Hello world!"s, std::string( LongText ), "ab\0cd"s };
    for ( const std::string& Text : Texts )
    {
        INFO( Text );
        // Without a NUL, find gives npos and substr returns the whole text. With one, this yields
        // just "ab", and the branch below replaces it, since the constructor from a pointer cannot
        // carry the rest.
        CString Source = CString( Text.substr( 0, Text.find( '\0' ) ).c_str() );
        if ( Text.find( '\0' ) != std::string::npos )
        {
            Source = WithNul( "ab", "cd" );
        }
        CString Moved( std::move( Source ) );
        CHECK( Moved.GetString() == Text );
        CHECK( Source.IsEmpty() );
        CHECK( Source.GetSize() == 0 );
        CHECK( Source.GetString().empty() );
        // A moved-from text is an ordinary empty one.
        CHECK( ( Source + "again" ).GetString() == "again" );
        // Moves the text back into an object that was itself moved from, which must accept it like
        // any other target; now Moved has to end up empty.
        Source = std::move( Moved );
        CHECK( Source.GetString() == Text );
        CHECK( Moved.IsEmpty() );
    }

    SECTION( "a long text's storage is taken over, not copied" )
    {
        CString Source( LongText );
        // Noted before the move, because afterwards Source no longer holds this storage. The same
        // address must then show up in Moved and, after the move assignment, in Assigned.
        const char* const Storage = Source.GetString().data();
        CString Moved( std::move( Source ) );
        CHECK( Moved.GetString().data() == Storage );

        CString Assigned;
        Assigned = std::move( Moved );
        CHECK( Assigned.GetString().data() == Storage );
    }

    SECTION( "self-move assignment keeps the text" )
    {
        CString Self( LongText );
        // The reference makes this a self-move at run time without naming the same variable on
        // both sides, which compilers may warn about.
        CString& Alias = Self;
        Self = std::move( Alias );
        CHECK( Self.GetString() == LongText );
    }
}

// The rows with a NUL fail if the comparison stops there: "ab", NUL, "cd" and "ab", NUL, "ce" look
// equal up to that byte, and so do "ab" and "ab" with a NUL after it.
TEST_CASE( "CString equality compares every byte of the count", "[string]" )
{
    struct Case
    {
        CString A;
        CString B;
        bool Equal;
    };
    // The last row sets zero bytes against one NUL byte: both read as empty through c_str(), yet
    // they differ in size and must be unequal.
    const Case Cases[] = {
        { CString(), CString( "" ), true },
        { CString( "Hello" ), CString( "Hello" ), true },
        { CString( "Hello" ), CString( "Hell" ), false },
        { CString( "Hell" ), CString( "Hello" ), false },
        { CString( "Hello" ), CString( "hello" ), false },
        { CString( "Hello" ), CString( "HELLO" ), false },
        { WithNul( "ab", "cd" ), WithNul( "ab", "cd" ), true },
        { WithNul( "ab", "cd" ), WithNul( "ab", "ce" ), false },
        { WithNul( "ab", "" ), CString( "ab" ), false },
        { CString( "" ), CString( "" ) + '\0', false },
    };
    for ( const Case& C : Cases )
    {
        INFO( C.A.GetString() << " == " << C.B.GetString() );
        // Both orders are tried, so a comparison that went by the length of one side alone would
        // show up with "Hello" and "Hell".
        CHECK( ( C.A == C.B ) == C.Equal );
        CHECK( ( C.B == C.A ) == C.Equal );
        CHECK( ( C.A != C.B ) == !C.Equal );
    }
}

TEST_CASE( "CString concatenation forms", "[string]" )
{
    const std::string Nul = "ab\0cd"s;
    // Concat takes a non-const reference so that a row can move from its operand; LeftEmptied says
    // whether the operand must then be empty or unchanged. The lambdas capture nothing, which lets
    // them convert to plain function pointers.
    struct Case
    {
        const char* Label;
        CString ( *Concat )( CString& Operand );
        CString Left;
        std::string Expected;
        bool LeftEmptied;
    };
    // The number in a label names the operand form, 1 to 7, and the later rows run these forms
    // again with NUL bytes, empty operands or a long text. In the rows of form 3 the tested
    // CString is the right operand, although the field is called Left.
    const Case Cases[] = {
        { "1: CString + CString", []( CString& L ) { return L + CString( "!?" ); }, CString( "Hello" ), "Hello!?"s,
          false },
        { "2: expiring + CString", []( CString& L ) { return std::move( L ) + CString( "!?" ); }, CString( "Hello" ),
          "Hello!?"s, true },
        { "3: array + CString", []( CString& L ) { return "<<" + L; }, CString( "Hello" ), "<<Hello"s, false },
        { "4: CString + array", []( CString& L ) { return L + "!?"; }, CString( "Hello" ), "Hello!?"s, false },
        { "5: expiring + array", []( CString& L ) { return std::move( L ) + "!?"; }, CString( "Hello" ), "Hello!?"s,
          true },
        { "6: CString + char", []( CString& L ) { return L + '!'; }, CString( "Hello" ), "Hello!"s, false },
        { "7: expiring + char", []( CString& L ) { return std::move( L ) + '!'; }, CString( "Hello" ), "Hello!"s,
          true },
        { "1 with NUL left", []( CString& L ) { return L + CString( "!" ); }, WithNul( "ab", "cd" ), Nul + "!", false },
        { "2 with NUL left", []( CString& L ) { return std::move( L ) + CString( "!" ); }, WithNul( "ab", "cd" ),
          Nul + "!", true },
        { "3 with NUL right", []( CString& R ) { return "<" + R; }, WithNul( "ab", "cd" ), "<" + Nul, false },
        { "4 with NUL left", []( CString& L ) { return L + "!"; }, WithNul( "ab", "cd" ), Nul + "!", false },
        { "5 with NUL left", []( CString& L ) { return std::move( L ) + "!"; }, WithNul( "ab", "cd" ), Nul + "!",
          true },
        { "6 with NUL left", []( CString& L ) { return L + '!'; }, WithNul( "ab", "cd" ), Nul + "!", false },
        { "7 with NUL left", []( CString& L ) { return std::move( L ) + '!'; }, WithNul( "ab", "cd" ), Nul + "!",
          true },
        { "1 with NUL right", []( CString& L ) { return L + WithNul( "x", "y" ); }, CString( "<" ), "<x\0y"s, false },
        { "2 with NUL right", []( CString& L ) { return std::move( L ) + WithNul( "x", "y" ); }, CString( "<" ),
          "<x\0y"s, true },
        { "4 array stops at its NUL", []( CString& L ) { return L + "x\0y"; }, CString( "<" ), "<x"s, false },
        { "6 a NUL character", []( CString& L ) { return L + '\0'; }, CString( "<" ), "<\0"s, false },
        { "7 a NUL character", []( CString& L ) { return std::move( L ) + '\0'; }, CString( "<" ), "<\0"s, true },
        { "1 empty operands", []( CString& L ) { return L + CString(); }, CString(), ""s, false },
        { "5 long text", []( CString& L ) { return std::move( L ) + "!"; }, CString( LongText ),
          std::string( LongText ) + "!", true },
    };
    for ( const Case& C : Cases )
    {
        INFO( C.Label );
        // Works on a copy, so that C.Left stays as it was and can serve as the reference for the
        // operands that must not change.
        CString Operand( C.Left );
        CString Result = C.Concat( Operand );
        CHECK( Result.GetString() == C.Expected );
        CHECK( Result.GetSize() == static_cast<int32>( C.Expected.size() ) );
        if ( C.LeftEmptied )
        {
            CHECK( Operand.IsEmpty() );
        }
        else
        {
            CHECK( Operand == C.Left );
        }
    }

    SECTION( "an expiring left operand's storage is reused" )
    {
        CString Left( LongText );
        // Appending an empty array adds no byte and so needs no larger storage. The address noted
        // after this first round must therefore still be the one in Result after the second.
        Left = std::move( Left ) + "";
        const char* const Storage = Left.GetString().data();
        CString Result = std::move( Left ) + "";
        CHECK( Result.GetString().data() == Storage );
    }

    SECTION( "one object as both operands, both constant: the text twice, the object unchanged" )
    {
        CString s( "abc" );
        CHECK( ( s + s ).GetString() == "abcabc" );
        CHECK( s.GetString() == "abc" );
    }

    SECTION( "one object as expiring left and right operand: the right is read after the take-over" )
    {
        CString s( "abc" );
        // The result takes over "abc" first, which leaves s empty, and then appends that empty s.
        // The outcome is "abc" and not "abcabc", unlike s + s above.
        CString Result = std::move( s ) + s;
        CHECK( Result.GetString() == "abc" );
        CHECK( s.IsEmpty() );
    }
}

// Output differs here from GetString(), which keeps the whole count: "ab", NUL, "cd" prints as
// "ab", and a lone NUL prints nothing although the text has size 1.
TEST_CASE( "CString text output writes the bytes before the first NUL", "[string]" )
{
    struct Case
    {
        CString Text;
        std::string Expected;
    };
    const Case Cases[] = {
        { CString(), ""s },
        { CString( "Hello world!" ), "Hello world!"s },
        { CString( "\"quoted\"\t" ), "\"quoted\"\t"s },
        { WithNul( "ab", "cd" ), "ab"s },
        { CString() + '\0', ""s },
    };
    for ( const Case& C : Cases )
    {
        CHECK( Printed( C.Text ) == C.Expected );
    }
    std::ostringstream Stream;
    // The int between the two texts shows that the operator hands back the stream, so that output
    // can be chained.
    Stream << CString( "a" ) << 1 << CString( "b" );
    CHECK( Stream.str() == "a1b" );
}

TEST_CASE( "CString += appends the bytes that + gives", "[string]" )
{
    const std::string Nul = "ab\0cd"s;
    // Plus supplies the expected text and Append does the work under test, so a row states the
    // same operand twice, once for + and once for +=. Change both together, or the row compares
    // different things.
    struct Case
    {
        const char* Label;
        CString Left;
        CString ( *Plus )( const CString& Left );
        void ( *Append )( CString& Left );
    };
    const Case Cases[] = {
        { "a CString", CString( "Hello" ), []( const CString& L ) { return L + CString( " world" ); },
          []( CString& L ) { L += CString( " world" ); } },
        { "a CString with a NUL, whole", CString( "<" ), []( const CString& L ) { return L + WithNul( "x", "y" ); },
          []( CString& L ) { L += WithNul( "x", "y" ); } },
        { "onto a CString with a NUL", WithNul( "ab", "cd" ), []( const CString& L ) { return L + CString( "!" ); },
          []( CString& L ) { L += CString( "!" ); } },
        { "an empty CString", CString( "Hello" ), []( const CString& L ) { return L + CString(); },
          []( CString& L ) { L += CString(); } },
        { "onto an empty CString", CString(), []( const CString& L ) { return L + CString( "x" ); },
          []( CString& L ) { L += CString( "x" ); } },
        { "an array", CString( "Hello" ), []( const CString& L ) { return L + "!?"; },
          []( CString& L ) { L += "!?"; } },
        { "an array, up to its NUL", CString( "<" ), []( const CString& L ) { return L + "x\0y"; },
          []( CString& L ) { L += "x\0y"; } },
        { "an empty array", CString( "<" ), []( const CString& L ) { return L + ""; }, []( CString& L ) { L += ""; } },
        { "a character", CString( "Hello" ), []( const CString& L ) { return L + '!'; },
          []( CString& L ) { L += '!'; } },
        { "a NUL character", CString( "<" ), []( const CString& L ) { return L + '\0'; },
          []( CString& L ) { L += '\0'; } },
        { "a byte above 127", CString( "<" ), []( const CString& L ) { return L + '\xFF'; },
          []( CString& L ) { L += '\xFF'; } },
        { "past the small-string buffer", CString( LongText ), []( const CString& L ) { return L + LongText; },
          []( CString& L ) { L += LongText; } },
    };
    for ( const Case& C : Cases )
    {
        INFO( C.Label );
        // Plus takes its operand as const, so C.Left still holds the starting text when it is
        // copied for Append.
        const std::string Expected = C.Plus( C.Left ).GetString();
        CString Text( C.Left );
        C.Append( Text );
        CHECK( Text.GetString() == Expected );
        CHECK( Text.GetSize() == static_cast<int32>( Expected.size() ) );
    }
    // Compared with bytes written out here and not with the result of +, so an error shared by
    // both operators would still be seen: "ab", NUL and then "cd" give five bytes.
    CString WithNulInside = WithNul( "ab", "" );
    WithNulInside += "cd";
    CHECK( WithNulInside.GetString() == Nul );

    // Each += in the chain acts on what the one before returned. If that were a copy, Text would
    // stop at "ab" and never receive the c and the d.
    SECTION( "the assignment returns the object itself" )
    {
        CString Text( "a" );
        ( ( Text += 'b' ) += "c" ) += CString( "d" );
        CHECK( Text.GetString() == "abcd" );
    }

    // The operand changes while it is being appended. The long text, once doubled, may also have
    // to move to larger storage, so its old bytes must be read before they are released.
    SECTION( "itself as the operand: the text twice, as s + s" )
    {
        CString Short( "abc" );
        Short += Short;
        CHECK( Short.GetString() == "abcabc" );
        CString Long( LongText );
        Long += Long;
        CHECK( Long.GetString() == std::string( LongText ) + LongText );
        // Its own characters as an array, read before the append reallocates.
        CString Array( LongText );
        Array += Array.GetString().c_str();
        CHECK( Array.GetString() == std::string( LongText ) + LongText );
    }

    SECTION( "a null pointer is rejected as + rejects it, and the text is kept" )
    {
        const char* Null = nullptr;
        CString Text( "abc" );
        // Catch compares the whole message when given a string, so rewording it in the library
        // means changing it here too.
        CHECK_THROWS_WITH( Text.operator+=( Null ), "CString operator+=: null right operand" );
        CHECK_THROWS_AS( Text.operator+=( Null ), std::invalid_argument );
        CHECK( Text.GetString() == "abc" );
    }
}

TEST_CASE( "CString < is the byte order of std::string", "[string]" )
{
    struct Case
    {
        const char* Label;
        CString A;
        CString B;
        bool Less;
    };
    // Length counts only when one text is a prefix of the other: "abd" is shorter than "abcz" but
    // sorts after it, because d is greater than c at the third byte.
    const Case Cases[] = {
        { "empty against empty", CString(), CString( "" ), false },
        { "empty first", CString(), CString( "a" ), true },
        { "a proper prefix first", CString( "ab" ), CString( "abc" ), true },
        { "the first differing byte decides", CString( "abd" ), CString( "abcz" ), false },
        { "equal texts", CString( "abc" ), CString( "abc" ), false },
        { "upper case before lower case", CString( "Zebra" ), CString( "apple" ), true },
        // Bytes compare as unsigned values: 0xFF after every ASCII byte.
        { "a byte above 127 after ASCII", CString( "\xFF" ), CString( "z" ), false },
        { "ASCII before a byte above 127", CString( "z" ), CString( "\xFF" ), true },
        { "0x80 before 0xFF", CString( "\x80" ), CString( "\xFF" ), true },
        // The whole count takes part: a NUL byte sorts before every other byte.
        { "a text before itself with a NUL after it", CString( "ab" ), WithNul( "ab", "" ), true },
        { "a NUL before a letter", WithNul( "ab", "z" ), CString( "ab!" ), true },
        { "NULs: the bytes after them decide", WithNul( "ab", "c" ), WithNul( "ab", "d" ), true },
    };
    for ( const Case& C : Cases )
    {
        INFO( C.Label );
        CHECK( ( C.A < C.B ) == C.Less );
        // The fixed answer in the row and the order of std::string must both agree, so a wrong row
        // is noticed as well as a wrong operator.
        CHECK( ( C.A < C.B ) == ( C.A.GetString() < C.B.GetString() ) );
        // Irreflexive and asymmetric.
        CHECK_FALSE( C.A < C.A );
        // The reverse can be ruled out only for rows that are less. In the others the texts are
        // equal, or B really does come before A.
        if ( C.Less )
        {
            CHECK_FALSE( C.B < C.A );
        }
    }

    // Five texts go in and four stay, since the second "b" is equivalent to the first. The "a"
    // with a NUL after it is a key of its own and sorts between "a" and "b".
    std::set<CString> Sorted = { CString( "b" ), CString( "a" ), WithNul( "a", "" ), CString( "" ), CString( "b" ) };
    std::vector<std::string> Order;
    Order.reserve( Sorted.size() );
    for ( const CString& Text : Sorted )
    {
        Order.push_back( Text.GetString() );
    }
    CHECK( Order == std::vector<std::string>{ ""s, "a"s, "a\0"s, "b"s } );
}

// Equal texts must give equal hashes for the unordered containers to work, and equality here
// counts the bytes after a NUL, so the hash is compared with that of the full std::string.
TEST_CASE( "std::hash<CString> hashes the bytes as std::hash<std::string>", "[string]" )
{
    // noexcept judges the whole expression, so this also relies on the default constructor being
    // noexcept, as asserted at the top.
    static_assert( noexcept( std::hash<CString>()( CString() ) ), "" );
    const CString Texts[] = { CString(),           CString( "Hello world!" ),
                              CString( LongText ), WithNul( "ab", "cd" ),
                              WithNul( "ab", "" ), CString( "ab" ),
                              CString( "\xD7" ) };
    for ( const CString& Text : Texts )
    {
        CHECK( std::hash<CString>()( Text ) == std::hash<std::string>()( Text.GetString() ) );
    }
    // A key of an unordered container: texts that differ only after a NUL stay apart.
    std::unordered_map<CString, int> Map;
    Map[CString( "ab" )] = 1;
    Map[WithNul( "ab", "" )] = 2;
    Map[WithNul( "ab", "cd" )] = 3;
    // Appending an empty array gives a text equal to "ab", so this finds the first key and makes
    // its value 1 + 10 = 11 without adding a fourth entry.
    Map[CString( "ab" ) + ""] += 10;
    CHECK( Map.size() == 3 );
    CHECK( Map.at( CString( "ab" ) ) == 11 );
    CHECK( Map.at( WithNul( "ab", "" ) ) == 2 );
    CHECK( Map.at( WithNul( "ab", "cd" ) ) == 3 );
    // The repeated "x" has to hash alike and compare equal to be dropped, which leaves two
    // elements.
    std::unordered_set<CString> Set = { CString( "x" ), CString( "x" ), CString( "y" ) };
    CHECK( Set.size() == 2 );
    CHECK( Set.count( CString( "y" ) ) == 1 );
}
