// The launcher's system calls on Linux: pipes, posix_spawn, /proc/self/exe and errno.
#include "Platform.h"

#if defined( _WIN32 )
#error "PlatformLinux.cpp belongs to the Linux build; Windows has PlatformWindows.cpp"
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <unistd.h>

namespace velmarith::platform
{

namespace
{

// The signals that LeaveInterruptsToGame ignored in the launcher and the game gets back at
// their default.
sigset_t gResetInGame;

// With the launcher started with fd 0, 1 or 2 closed, a new pipe end can land there, and
// dup2-ing it onto itself in the game would keep its close-on-exec flag.
bool MoveAboveStandardStreams( int& fd )
{
    if ( fd > 2 )
    {
        return true;
    }
    const int moved = fcntl( fd, F_DUPFD_CLOEXEC, 3 );
    if ( moved == -1 )
    {
        return false;
    }
    close( fd );
    fd = moved;
    return true;
}

} // namespace

void UseBinaryStreams()
{
}

void LeaveInterruptsToGame()
{
    // A signal that was already ignored when the launcher started stays ignored in the game,
    // as it would be without the launcher.
    sigemptyset( &gResetInGame );
    for ( const int signal : { SIGINT, SIGPIPE } )
    {
        struct sigaction current
        {
        };
        if ( sigaction( signal, nullptr, &current ) == 0 && current.sa_handler == SIG_DFL )
        {
            struct sigaction ignore
            {
            };
            ignore.sa_handler = SIG_IGN;
            sigemptyset( &ignore.sa_mask );
            if ( sigaction( signal, &ignore, nullptr ) == 0 )
            {
                sigaddset( &gResetInGame, signal );
            }
        }
    }
}

bool CreatePipe( Handle& readEnd, Handle& writeEnd )
{
    int fds[2];
    if ( pipe2( fds, O_CLOEXEC ) == -1 )
    {
        return false;
    }
    if ( !MoveAboveStandardStreams( fds[0] ) || !MoveAboveStandardStreams( fds[1] ) )
    {
        const int code = errno;
        close( fds[0] );
        close( fds[1] );
        errno = code;
        return false;
    }
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

bool MakeNonInheritable( Handle handle )
{
    return fcntl( handle, F_SETFD, FD_CLOEXEC ) != -1;
}

void Close( Handle handle )
{
    close( handle );
}

bool GetOwnModule( Module& module )
{
    module = nullptr;
    return true;
}

bool GetOwnFileName( Module, PathChar* buffer, std::size_t limit )
{
    const ssize_t length = readlink( "/proc/self/exe", buffer, limit );
    if ( length == -1 )
    {
        return false;
    }
    // readlink cuts silently; a path that fills the limit leaves no room for the terminator.
    if ( static_cast<std::size_t>( length ) >= limit )
    {
        errno = ENAMETOOLONG;
        return false;
    }
    buffer[length] = '\0';
    return true;
}

void RemoveFileName( PathChar* path )
{
    char* const separator = std::strrchr( path, '/' );
    if ( separator == nullptr )
    {
        path[0] = '\0';
    }
    else if ( separator == path )
    {
        path[1] = '\0';
    }
    else
    {
        *separator = '\0';
    }
}

bool StartGame( const PathChar* gamePath, char** argv, Handle output, Handle error, Process& game )
{
    posix_spawn_file_actions_t actions;
    int code = posix_spawn_file_actions_init( &actions );
    if ( code != 0 )
    {
        errno = code;
        return false;
    }
    posix_spawnattr_t attributes;
    code = posix_spawnattr_init( &attributes );
    if ( code != 0 )
    {
        posix_spawn_file_actions_destroy( &actions );
        errno = code;
        return false;
    }
    // No standard input, as on Windows; /dev/null so that the game's first open() does not
    // land on fd 0. Nothing of the launcher's above fd 2 reaches the game.
    const int results[] = {
        posix_spawn_file_actions_addopen( &actions, 0, "/dev/null", O_RDONLY, 0 ),
        posix_spawn_file_actions_adddup2( &actions, output, 1 ),
        posix_spawn_file_actions_adddup2( &actions, error, 2 ),
        posix_spawn_file_actions_addclosefrom_np( &actions, 3 ),
        posix_spawnattr_setsigdefault( &attributes, &gResetInGame ),
        posix_spawnattr_setflags( &attributes, POSIX_SPAWN_SETSIGDEF ),
    };
    for ( const int result : results )
    {
        if ( code == 0 )
        {
            code = result;
        }
    }
    pid_t pid = 0;
    if ( code == 0 )
    {
        code = posix_spawn( &pid, gamePath, &actions, &attributes, argv, environ );
    }
    game.pid = pid;
    posix_spawnattr_destroy( &attributes );
    posix_spawn_file_actions_destroy( &actions );
    errno = code;
    return code == 0;
}

void ReleaseProcess( const Process& )
{
    // Nothing to close: the game's exit status is never collected, and the launcher ends soon
    // after the game's pipes close.
}

bool ReadPipe( Handle pipe, void* buffer, std::size_t size, std::size_t& count )
{
    for ( ;; )
    {
        const ssize_t read = ::read( pipe, buffer, size );
        if ( read > 0 )
        {
            count = static_cast<std::size_t>( read );
            return true;
        }
        if ( read == -1 && errno == EINTR )
        {
            continue;
        }
        return false;
    }
}

void WriteStream( std::FILE* stream, const void* data, std::size_t size )
{
    // Through the C stream, as on Windows, so that its mode (unbuffered, set by the launcher's
    // start) decides when the bytes leave. glibc writes an unbuffered stream's bytes at once and
    // stops at the first failing write: an interrupted one goes on from there.
    const char* next = static_cast<const char*>( data );
    while ( size > 0 )
    {
        errno = 0;
        const std::size_t written = std::fwrite( next, 1, size, stream );
        next += written;
        size -= written;
        if ( size > 0 )
        {
            const int code = errno;
            std::clearerr( stream );
            if ( code != EINTR )
            {
                return;
            }
        }
    }
}

ErrorCode LastError()
{
    return errno;
}

void SetThreadStartError( int errnoValue )
{
    errno = errnoValue;
}

char* GetErrorText( ErrorCode code )
{
    // strerror's text has no line end of its own, unlike the Windows system texts.
    static char text[256];
    std::snprintf( text, sizeof text, "%s\n", std::strerror( code ) );
    return text;
}

void FreeErrorText( char* )
{
}

} // namespace velmarith::platform
