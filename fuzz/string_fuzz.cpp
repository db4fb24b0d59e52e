// CString against std::string as its model.
//
// The input is a program: each operation names slots of a small pool and an operation on them,
// runs it on the CString values and on std::string models, and checks that both agree,
// including NUL bytes inside the text, expiring operands and operands that alias each other.
#include "FuzzInput.h"

#include <tesk_core/String.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace
{
constexpr std::size_t SlotCount = 4;
// Texts longer than this are not grown further: doubling by s + s would otherwise make the
// run about memory, not about CString.
constexpr std::size_t MaxLength = 4096;

struct CSlot
{
    std::optional<CString> Value;
    std::string Model;
};

std::string BeforeNul( const std::string& Text )
{
    return Text.substr( 0, Text.find( '\0' ) );
}

void CheckAgainstModel( const CString& Value, const std::string& Model )
{
    TESK_FUZZ_CHECK( Value.GetString() == Model );
    TESK_FUZZ_CHECK( Value.GetSize() == static_cast<int32>( Model.size() ) );
    TESK_FUZZ_CHECK( Value.IsEmpty() == Model.empty() );
    TESK_FUZZ_CHECK( Value.GetString().c_str()[Model.size()] == '\0' );
}

void Check( const CSlot& Slot )
{
    CheckAgainstModel( *Slot.Value, Slot.Model );
}

// A character array from the input, NUL bytes and all; CString sees it up to its first NUL.
std::string TakeArray( CFuzzInput& Input )
{
    std::string Array( Input.TakeByte() % 64, '\0' );
    Array.resize( Input.TakeBytes( &Array[0], Array.size() ) );
    return Array;
}

void Store( CSlot& Slot, CString&& Value, std::string&& Model )
{
    CheckAgainstModel( Value, Model );
    Slot.Value.emplace( std::move( Value ) );
    Slot.Model = std::move( Model );
    Check( Slot );
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput( const std::uint8_t* Data, std::size_t Size )
{
    CFuzzInput Input( Data, Size );
    CSlot Slots[SlotCount];
    for ( CSlot& Slot : Slots )
    {
        Slot.Value.emplace();
        Check( Slot );
    }

    while ( !Input.IsEmpty() )
    {
        const std::uint8_t Op = Input.TakeByte();
        const std::uint8_t Operands = Input.TakeByte();
        CSlot& Target = Slots[Operands % SlotCount];
        CSlot& A = Slots[( Operands / SlotCount ) % SlotCount];
        CSlot& B = Slots[( Operands / ( SlotCount * SlotCount ) ) % SlotCount];
        const bool Aliased = &A == &B;
        const std::string AModel = A.Model;
        const std::string BModel = B.Model;
        if ( AModel.size() + BModel.size() + 64 > MaxLength )
        {
            Target.Value.emplace();
            Target.Model.clear();
            continue;
        }

        switch ( Op % 13 )
        {
        case 0: // default construction
            Store( Target, CString(), std::string() );
            break;
        case 1: // from a character array
        {
            const std::string Array = TakeArray( Input );
            Store( Target, CString( Array.c_str() ), BeforeNul( Array ) );
            break;
        }
        case 2: // copy construction
        {
            CString Copy( *A.Value );
            Check( A );
            Store( Target, std::move( Copy ), std::string( AModel ) );
            break;
        }
        case 3: // move construction
        {
            CString Moved( std::move( *A.Value ) );
            A.Model.clear();
            Check( A );
            Store( Target, std::move( Moved ), std::string( AModel ) );
            break;
        }
        case 4: // 1: constant + constant, possibly the same object twice
        {
            CString Result = *A.Value + *B.Value;
            Check( A );
            Check( B );
            Store( Target, std::move( Result ), AModel + BModel );
            break;
        }
        case 5: // 2: expiring + constant; an aliased right operand is read after the take-over
        {
            CString Result = std::move( *A.Value ) + *B.Value;
            A.Model.clear();
            Check( A );
            Check( B );
            Store( Target, std::move( Result ), Aliased ? std::string( AModel ) : AModel + BModel );
            break;
        }
        case 6: // 3: array + constant, the array taken from the input or from B's own storage
        {
            const bool OwnStorage = ( Input.TakeByte() & 1 ) != 0;
            const std::string Array = OwnStorage ? BModel : TakeArray( Input );
            const char* const Left = OwnStorage ? B.Value->GetString().c_str() : Array.c_str();
            CString Result = Left + *B.Value;
            Check( B );
            Store( Target, std::move( Result ), BeforeNul( Array ) + BModel );
            break;
        }
        case 7: // 4: constant + array, the array taken from the input or from A's own storage
        {
            const bool OwnStorage = ( Input.TakeByte() & 1 ) != 0;
            const std::string Array = OwnStorage ? AModel : TakeArray( Input );
            const char* const Right = OwnStorage ? A.Value->GetString().c_str() : Array.c_str();
            CString Result = *A.Value + Right;
            Check( A );
            Store( Target, std::move( Result ), AModel + BeforeNul( Array ) );
            break;
        }
        case 8: // 5: expiring + array
        {
            const std::string Array = TakeArray( Input );
            CString Result = std::move( *A.Value ) + Array.c_str();
            A.Model.clear();
            Check( A );
            Store( Target, std::move( Result ), AModel + BeforeNul( Array ) );
            break;
        }
        case 9: // 6: constant + character, NUL included
        {
            const char Character = static_cast<char>( Input.TakeByte() );
            CString Result = *A.Value + Character;
            Check( A );
            Store( Target, std::move( Result ), AModel + Character );
            break;
        }
        case 10: // 7: expiring + character
        {
            const char Character = static_cast<char>( Input.TakeByte() );
            CString Result = std::move( *A.Value ) + Character;
            A.Model.clear();
            Check( A );
            Store( Target, std::move( Result ), AModel + Character );
            break;
        }
        case 11: // ==, both ways
            TESK_FUZZ_CHECK( ( *A.Value == *B.Value ) == ( AModel == BModel ) );
            TESK_FUZZ_CHECK( ( *B.Value == *A.Value ) == ( AModel == BModel ) );
            Check( A );
            Check( B );
            break;
        case 12: // text output: the bytes before the first NUL, unquoted
        {
            std::ostringstream Stream;
            Stream << *A.Value;
            TESK_FUZZ_CHECK( Stream.str() == BeforeNul( AModel ) );
            Check( A );
            break;
        }
        default:
            break;
        }
    }

    for ( const CSlot& Slot : Slots )
    {
        Check( Slot );
    }
    return 0;
}
