// What a failing allocation leaves behind. Global operator new is replaced here so that an
// armed allocation throws std::bad_alloc.
#include <tesk_core/String.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

namespace
{
// Arms a single failure: operator new clears it as it throws, so one arming fails one allocation
// and later ones go through.
bool g_FailNextAllocation = false;
int g_Failures = 0;

// Records a failed check and carries on, so one run reports each broken expectation; main turns
// the count into the exit status.
void Check( bool Condition, const char* What )
{
    if ( !Condition )
    {
        std::fprintf( stderr, "FAIL: %s\n", What );
        ++g_Failures;
    }
}

// Runs Operation with its first allocation set to fail and tells whether std::bad_alloc came out.
// An Operation that never allocates gives false.
template <typename Fn>
bool ThrowsBadAlloc( Fn&& Operation )
{
    g_FailNextAllocation = true;
    bool Threw = false;
    try
    {
        Operation();
    }
    catch ( const std::bad_alloc& )
    {
        Threw = true;
    }
    // Disarms when Operation made no allocation; otherwise the flag would hit the next unrelated
    // one, such as a string copy in main.
    g_FailNextAllocation = false;
    return Threw;
}
} // namespace

void* operator new( std::size_t Size )
{
    if ( g_FailNextAllocation )
    {
        g_FailNextAllocation = false;
        throw std::bad_alloc();
    }
    // malloc( 0 ) may return null, which would look like exhaustion here, so a request for zero
    // bytes asks for one.
    if ( void* Memory = std::malloc( Size ? Size : 1 ) )
    {
        return Memory;
    }
    throw std::bad_alloc();
}

void operator delete( void* Memory ) noexcept
{
    // The memory came from malloc, so the replaced operator delete must hand it to free.
    std::free( Memory );
}
void operator delete( void* Memory, std::size_t ) noexcept
{
    std::free( Memory );
}

int main()
{
    const std::string Text = "a text well past any small-string buffer, so that it lives on the heap";
    // Long enough that appending it must grow the left text's storage.
    const std::string Tail( 200, 't' );
    // Built before anything is armed, so that in the blocks below the failing allocation belongs
    // to the append.
    const CString TailString( Tail.c_str() );

    {
        CString Left( Text.c_str() );
        Check( ThrowsBadAlloc( [&] { CString R = std::move( Left ) + TailString; } ), "expiring + CString throws" );
        // std::move is only a cast, so Left may still be read here: its text has to survive
        // because the append threw.
        Check( Left.GetString() == Text, "expiring + CString keeps the left text when the append fails" );
    }
    {
        CString Left( Text.c_str() );
        Check( ThrowsBadAlloc( [&] { CString R = std::move( Left ) + Tail.c_str(); } ), "expiring + array throws" );
        Check( Left.GetString() == Text, "expiring + array keeps the left text when the append fails" );
    }
    {
        // Fill the storage to its capacity so that one more byte must reallocate.
        CString Left( Text.c_str() );
        // Stops once size equals capacity; appending while there is room needs no new storage.
        while ( Left.GetString().size() < Left.GetString().capacity() )
        {
            Left = std::move( Left ) + 'x';
        }
        // Copied while disarmed, because the copy allocates too and would otherwise use up the
        // failure.
        const std::string Before = Left.GetString();
        Check( ThrowsBadAlloc( [&] { CString R = std::move( Left ) + 'x'; } ), "expiring + char throws" );
        Check( Left.GetString() == Before, "expiring + char keeps the left text when the append fails" );
    }
    {
        const CString Left( Text.c_str() );
        Check( ThrowsBadAlloc( [&] { CString R = Left + TailString; } ), "CString + CString throws" );
        Check( Left.GetString() == Text, "constant left operand unchanged by a failure" );
        Check( TailString.GetString() == Tail, "right operand unchanged by a failure" );
    }
    {
        Check( ThrowsBadAlloc( [&] { CString R( Text.c_str() ); } ), "construction throws" );
    }
    // A failing += leaves the text as it was, whichever the operand.
    {
        CString Left( Text.c_str() );
        // The same Left goes through three failures in a row, so each check also shows that the
        // object stayed usable after the one before.
        Check( ThrowsBadAlloc( [&] { Left += TailString; } ), "+= CString throws" );
        Check( Left.GetString() == Text, "+= CString keeps the text when the append fails" );
        Check( ThrowsBadAlloc( [&] { Left += Tail.c_str(); } ), "+= array throws" );
        Check( Left.GetString() == Text, "+= array keeps the text when the append fails" );
        Check( ThrowsBadAlloc( [&] { Left += Left; } ), "+= itself throws" );
        Check( Left.GetString() == Text, "+= itself keeps the text when the append fails" );
        while ( Left.GetString().size() < Left.GetString().capacity() )
        {
            Left += 'x';
        }
        const std::string Before = Left.GetString();
        Check( ThrowsBadAlloc( [&] { Left += 'x'; } ), "+= char throws" );
        Check( Left.GetString() == Before, "+= char keeps the text when the append fails" );
    }
    if ( g_Failures == 0 )
    {
        std::puts( "all allocation-failure checks passed" );
    }
    return g_Failures == 0 ? 0 : 1;
}
