// velmarith_win_console: starts the game that lies beside it with the launcher's own command
// line and copies the game's standard output and standard error to its own, until every
// holder of the pipes' write ends has closed them.
#include "Platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace platform = velmarith::platform;

namespace
{

constexpr std::size_t kChunkSize = 2048;
constexpr std::size_t kGameNameSize = sizeof( platform::kGameName ) / sizeof( platform::PathChar );
// The limit leaves room for the game's name and its terminator after the launcher's directory.
constexpr std::size_t kOwnPathLimit = platform::kPathBufferSize - kGameNameSize;

void CopyPipeToStream( platform::Handle pipe, std::FILE* stream )
{
    char buffer[kChunkSize];
    for ( ;; )
    {
        std::size_t count = 0;
        if ( !platform::ReadPipe( pipe, buffer, sizeof buffer, count ) )
        {
            return;
        }
        if ( count > 0 )
        {
            platform::WriteStream( stream, buffer, count );
        }
    }
}

[[noreturn]] void ReportFailure( const char* label )
{
    const platform::ErrorCode code = platform::LastError();
    char* text = platform::GetErrorText( code );
    std::fprintf( stderr, "%s failed with error %llu: %s", label, static_cast<unsigned long long>( code ),
                  text != nullptr ? text : "(null)" );
    platform::FreeErrorText( text );
    std::exit( 1 );
}

} // namespace

int main( int, char** argv )
{
    // Unbuffered: each chunk reaches the console as soon as the game has written it.
    std::setvbuf( stdout, nullptr, _IONBF, kChunkSize );
    std::setvbuf( stderr, nullptr, _IONBF, kChunkSize );
    platform::UseBinaryStreams();
    platform::LeaveInterruptsToGame();

    platform::Handle outputRead{};
    platform::Handle outputWrite{};
    if ( !platform::CreatePipe( outputRead, outputWrite ) )
    {
        ReportFailure( "CreatePipe stdout" );
    }
    if ( !platform::MakeNonInheritable( outputRead ) )
    {
        ReportFailure( "SetHandleInformation stdout" );
    }
    platform::Handle errorRead{};
    platform::Handle errorWrite{};
    if ( !platform::CreatePipe( errorRead, errorWrite ) )
    {
        ReportFailure( "CreatePipe stderr" );
    }
    if ( !platform::MakeNonInheritable( errorRead ) )
    {
        ReportFailure( "SetHandleInformation stderr" );
    }

    platform::PathChar path[platform::kPathBufferSize] = {};
    platform::Module module{};
    if ( !platform::GetOwnModule( module ) )
    {
        ReportFailure( "GetModuleHandle" );
    }
    // A cut path would name a wrong directory, and perhaps a wrong game in it.
    if ( !platform::GetOwnFileName( module, path, kOwnPathLimit ) )
    {
        ReportFailure( "GetModuleFileName" );
    }
    platform::RemoveFileName( path );
    // Appended even after a root's separator: the doubled separator still names the file.
    using Traits = std::char_traits<platform::PathChar>;
    Traits::copy( path + Traits::length( path ), platform::kGameName, kGameNameSize );

    platform::Process game{};
    if ( !platform::StartGame( path, argv, outputWrite, errorWrite, game ) )
    {
        ReportFailure( "CreateProcess" );
    }
    // From here only the game and what inherited from it hold the write ends, so each pipe
    // ends when they have all closed it.
    platform::ReleaseProcess( game );
    platform::Close( outputWrite );
    platform::Close( errorWrite );

    std::thread copier;
    try
    {
        copier = std::thread( CopyPipeToStream, errorRead, stderr );
    }
    catch ( const std::system_error& error )
    {
        platform::SetThreadStartError( error.code().value() );
        ReportFailure( "std::thread" );
    }
    CopyPipeToStream( outputRead, stdout );
    copier.join();
    return 0;
}
