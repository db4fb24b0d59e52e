// A stand-in for the game. The launcher tests place it beside a launcher under the game's
// name; the first argument after the launcher's name picks what it does:
//
//   args                 its arguments, NUL-terminated, UTF-8, on stdout (on Windows its raw
//                        command line on stderr)
//   write OUT ERR        the bytes given in hex on stdout and on stderr
//   large MIB            MIB MiB on each stream, in chunks of changing sizes, alternating
//   flood MIB            MIB MiB on stdout, then "finished\n" on stderr
//   exit CODE            "exiting\n" on stdout, then exits with CODE
//   silent               nothing
//   grandchild           starts itself as late-writer with its stdout and stderr, then exits
//   late-writer          waits until its parent has exited, then writes a line on each stream
//   descriptors          (Linux) its open descriptors and signal dispositions, on both streams
//   interrupt            (Linux) "ready\n", then on SIGINT a line on each stream
//   error-text CODE      the system's text for an error code, as the launcher prints it
//   where                its own path, UTF-8, on stdout
//   repeat MIB CHUNK     MIB MiB of one repeated CHUNK-byte buffer on stdout (cheap to make)
//   timed COUNT MS       COUNT lines on stdout, each the monotonic clock in ns when written,
//                        MS milliseconds apart
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined( _WIN32 )
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <spawn.h>
#include <unistd.h>
#endif

namespace
{

void Put( std::FILE* stream, const void* data, std::size_t size )
{
    std::fwrite( data, 1, size, stream );
    std::fflush( stream );
}

void Put( std::FILE* stream, const std::string& text )
{
    Put( stream, text.data(), text.size() );
}

std::string FromHex( const std::string& hex )
{
    std::string bytes;
    for ( std::size_t i = 0; i + 1 < hex.size(); i += 2 )
    {
        bytes.push_back( static_cast<char>( std::stoi( hex.substr( i, 2 ), nullptr, 16 ) ) );
    }
    return bytes;
}

// Stream s (0 stdout, 1 stderr) is a run of 4096-byte blocks: the block's number (8 bytes,
// little-endian), s, then bytes counting up from (31 * block + 101 * s) mod 256. A lost,
// doubled, reordered or swapped chunk shows.
constexpr std::size_t kBlockSize = 4096;

void FillStream( int s, std::uint64_t position, char* out, std::size_t size )
{
    for ( std::size_t i = 0; i < size; ++i, ++position )
    {
        const std::uint64_t block = position / kBlockSize;
        const std::size_t offset = static_cast<std::size_t>( position % kBlockSize );
        unsigned value;
        if ( offset < 8 )
        {
            value = static_cast<unsigned>( block >> ( 8 * offset ) );
        }
        else if ( offset == 8 )
        {
            value = static_cast<unsigned>( s );
        }
        else
        {
            value = static_cast<unsigned>( 31 * block + 101 * static_cast<unsigned>( s ) + ( offset - 9 ) );
        }
        out[i] = static_cast<char>( value & 0xFF );
    }
}

int Large( std::uint64_t total )
{
    // Sizes around the launcher's 2048-byte chunks and beyond a pipe's buffer.
    static const std::size_t sizes[] = { 1, 2047, 2048, 2049, 65536, 7, 100000, 4096, 13, 70001, 300000 };
    std::vector<char> buffer( 300000 );
    std::uint64_t written[2] = { 0, 0 };
    std::size_t next = 0;
    while ( written[0] < total || written[1] < total )
    {
        for ( int s = 0; s < 2; ++s )
        {
            std::uint64_t size = sizes[next++ % ( sizeof sizes / sizeof sizes[0] )];
            if ( size > total - written[s] )
            {
                size = total - written[s];
            }
            FillStream( s, written[s], buffer.data(), static_cast<std::size_t>( size ) );
            Put( s == 0 ? stdout : stderr, buffer.data(), static_cast<std::size_t>( size ) );
            written[s] += size;
        }
    }
    return 0;
}

int Flood( std::uint64_t total )
{
    std::vector<char> buffer( 65536 );
    for ( std::uint64_t written = 0; written < total; written += buffer.size() )
    {
        FillStream( 0, written, buffer.data(), buffer.size() );
        Put( stdout, buffer.data(), buffer.size() );
    }
    Put( stderr, "finished\n" );
    return 0;
}

int Repeat( std::uint64_t total, std::size_t chunk )
{
    const std::vector<char> buffer( chunk == 0 ? 65536 : chunk, 'x' );
    for ( std::uint64_t written = 0; written < total; written += buffer.size() )
    {
        std::fwrite( buffer.data(), 1, buffer.size(), stdout );
    }
    std::fflush( stdout );
    return 0;
}

std::uint64_t MonotonicNanoseconds();
void SleepMilliseconds( unsigned milliseconds );

int Timed( std::uint64_t count, unsigned milliseconds )
{
    for ( std::uint64_t i = 0; i < count; ++i )
    {
        SleepMilliseconds( milliseconds );
        Put( stdout, std::to_string( MonotonicNanoseconds() ) + "\n" );
    }
    return 0;
}

#if defined( _WIN32 )

// Wine's performance counter is CLOCK_MONOTONIC_RAW in 100 ns units.
std::uint64_t MonotonicNanoseconds()
{
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter( &counter );
    QueryPerformanceFrequency( &frequency );
    return static_cast<std::uint64_t>( static_cast<long double>( counter.QuadPart ) * 1e9L / frequency.QuadPart );
}

void SleepMilliseconds( unsigned milliseconds )
{
    Sleep( milliseconds );
}

std::string ToUtf8( const wchar_t* text )
{
    const int size = WideCharToMultiByte( CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr );
    std::string out( static_cast<std::size_t>( size ), '\0' );
    WideCharToMultiByte( CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr );
    out.resize( out.size() - 1 );
    return out;
}

std::vector<std::string> Arguments( int, char** )
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW( GetCommandLineW(), &count );
    std::vector<std::string> out;
    out.reserve( static_cast<std::size_t>( count ) );
    for ( int i = 0; i < count; ++i )
    {
        out.push_back( ToUtf8( arguments[i] ) );
    }
    LocalFree( arguments );
    return out;
}

void PutRawCommandLine()
{
    Put( stderr, ToUtf8( GetCommandLineW() ) );
}

std::string OwnPath()
{
    wchar_t self[4096];
    GetModuleFileNameW( nullptr, self, 4096 );
    return ToUtf8( self );
}

int StartLateWriter()
{
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if ( !CreatePipe( &readEnd, &writeEnd, &attributes, 0 ) ||
         !SetHandleInformation( writeEnd, HANDLE_FLAG_INHERIT, 0 ) )
    {
        return 10;
    }
    wchar_t self[4096];
    GetModuleFileNameW( nullptr, self, 4096 );
    std::wstring commandLine = L"\"" + std::wstring( self ) + L"\" late-writer";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle( STD_OUTPUT_HANDLE );
    startup.hStdError = GetStdHandle( STD_ERROR_HANDLE );
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info{};
    if ( !CreateProcessW( self, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info ) )
    {
        return 11;
    }
    CloseHandle( info.hProcess );
    CloseHandle( info.hThread );
    CloseHandle( readEnd );
    // writeEnd closes when this process exits, which is what the late writer waits for.
    return 0;
}

void WaitForEndOfInput()
{
    char buffer[64];
    DWORD read = 0;
    while ( ReadFile( GetStdHandle( STD_INPUT_HANDLE ), buffer, sizeof buffer, &read, nullptr ) )
    {
    }
}

int Descriptors()
{
    return 20;
}

int Interrupt()
{
    return 20;
}

std::string ErrorText( unsigned long code )
{
    char* text = nullptr;
    FormatMessageA( FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                    nullptr, code, MAKELANGID( LANG_NEUTRAL, SUBLANG_DEFAULT ), reinterpret_cast<LPSTR>( &text ), 0,
                    nullptr );
    std::string out = text != nullptr ? text : "";
    LocalFree( text );
    return out;
}

#else

std::uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime( CLOCK_MONOTONIC_RAW, &now );
    return static_cast<std::uint64_t>( now.tv_sec ) * 1000000000u + static_cast<std::uint64_t>( now.tv_nsec );
}

void SleepMilliseconds( unsigned milliseconds )
{
    timespec interval{};
    interval.tv_sec = milliseconds / 1000;
    interval.tv_nsec = static_cast<long>( milliseconds % 1000 ) * 1000000L;
    while ( nanosleep( &interval, &interval ) != 0 && errno == EINTR )
    {
    }
}

std::vector<std::string> Arguments( int argc, char** argv )
{
    return std::vector<std::string>( argv, argv + argc );
}

void PutRawCommandLine()
{
}

std::string OwnPath()
{
    char self[8192] = {};
    return readlink( "/proc/self/exe", self, sizeof self - 1 ) > 0 ? self : "";
}

int StartLateWriter()
{
    int fds[2];
    if ( pipe( fds ) != 0 )
    {
        return 10;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init( &actions );
    posix_spawn_file_actions_adddup2( &actions, fds[0], 0 );
    posix_spawn_file_actions_addclose( &actions, fds[0] );
    posix_spawn_file_actions_addclose( &actions, fds[1] );
    char name[] = "late-writer";
    char* arguments[] = { name, name, nullptr };
    pid_t pid = 0;
    const int result = posix_spawn( &pid, "/proc/self/exe", &actions, nullptr, arguments, environ );
    posix_spawn_file_actions_destroy( &actions );
    // fds[1] closes when this process exits, which is what the late writer waits for.
    return result == 0 ? 0 : 11;
}

void WaitForEndOfInput()
{
    char buffer[64];
    while ( read( 0, buffer, sizeof buffer ) > 0 || errno == EINTR )
    {
        errno = 0;
    }
}

const char* Disposition( int signal )
{
    struct sigaction current
    {
    };
    sigaction( signal, nullptr, &current );
    return current.sa_handler == SIG_DFL ? "default" : current.sa_handler == SIG_IGN ? "ignored" : "handled";
}

int Descriptors()
{
    std::string report;
    DIR* directory = opendir( "/proc/self/fd" );
    if ( directory == nullptr )
    {
        return 21;
    }
    std::vector<int> fds;
    while ( const dirent* entry = readdir( directory ) )
    {
        if ( entry->d_name[0] != '.' && std::atoi( entry->d_name ) != dirfd( directory ) )
        {
            fds.push_back( std::atoi( entry->d_name ) );
        }
    }
    closedir( directory );
    std::sort( fds.begin(), fds.end() );
    for ( const int fd : fds )
    {
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string( fd );
        if ( readlink( link.c_str(), target, sizeof target - 1 ) < 0 )
        {
            std::strcpy( target, "?" );
        }
        // Only the kind of a pipe: its inode differs from run to run.
        if ( std::strncmp( target, "pipe:", 5 ) == 0 )
        {
            target[4] = '\0';
        }
        report += "fd " + std::to_string( fd ) + " " + target + "\n";
    }
    report += std::string( "SIGINT " ) + Disposition( SIGINT ) + "\n";
    report += std::string( "SIGPIPE " ) + Disposition( SIGPIPE ) + "\n";
    Put( stdout, report );
    Put( stderr, report );
    return 0;
}

volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt( int )
{
    gInterrupted = 1;
}

int Interrupt()
{
    sigset_t blocked;
    sigset_t waiting;
    sigemptyset( &blocked );
    sigaddset( &blocked, SIGINT );
    sigprocmask( SIG_BLOCK, &blocked, &waiting );
    sigdelset( &waiting, SIGINT );
    struct sigaction handler
    {
    };
    handler.sa_handler = OnInterrupt;
    sigaction( SIGINT, &handler, nullptr );
    Put( stdout, "ready\n" );
    while ( !gInterrupted )
    {
        sigsuspend( &waiting );
    }
    Put( stdout, "interrupted, out\n" );
    Put( stderr, "interrupted, err\n" );
    return 0;
}

std::string ErrorText( unsigned long code )
{
    return std::strerror( static_cast<int>( code ) ) + std::string( "\n" );
}

#endif

} // namespace

int main( int argc, char** argv )
{
#if defined( _WIN32 )
    _setmode( _fileno( stdout ), _O_BINARY );
    _setmode( _fileno( stderr ), _O_BINARY );
#endif
    const std::vector<std::string> arguments = Arguments( argc, argv );
    const std::string mode = arguments.size() > 1 ? arguments[1] : "";
    const auto number = [&]( std::size_t i )
    { return arguments.size() > i ? std::strtoull( arguments[i].c_str(), nullptr, 10 ) : 0ULL; };

    if ( mode == "args" )
    {
        std::string out;
        for ( const std::string& argument : arguments )
        {
            out += argument;
            out.push_back( '\0' );
        }
        Put( stdout, out );
        PutRawCommandLine();
        return 0;
    }
    if ( mode == "write" && arguments.size() == 4 )
    {
        Put( stdout, FromHex( arguments[2] ) );
        Put( stderr, FromHex( arguments[3] ) );
        return 0;
    }
    if ( mode == "large" )
    {
        return Large( number( 2 ) << 20 );
    }
    if ( mode == "flood" )
    {
        return Flood( number( 2 ) << 20 );
    }
    if ( mode == "exit" )
    {
        Put( stdout, "exiting\n" );
        return static_cast<int>( number( 2 ) );
    }
    if ( mode == "silent" )
    {
        return 0;
    }
    if ( mode == "grandchild" )
    {
        Put( stdout, "game, out\n" );
        return StartLateWriter();
    }
    if ( mode == "late-writer" )
    {
        WaitForEndOfInput();
        Put( stdout, "late writer, out\n" );
        Put( stderr, "late writer, err\n" );
        return 0;
    }
    if ( mode == "descriptors" )
    {
        return Descriptors();
    }
    if ( mode == "interrupt" )
    {
        return Interrupt();
    }
    if ( mode == "repeat" )
    {
        return Repeat( number( 2 ) << 20, static_cast<std::size_t>( number( 3 ) ) );
    }
    if ( mode == "timed" )
    {
        return Timed( number( 2 ), static_cast<unsigned>( number( 3 ) ) );
    }
    if ( mode == "where" )
    {
        Put( stdout, OwnPath() );
        return 0;
    }
    if ( mode == "error-text" )
    {
        Put( stdout, ErrorText( static_cast<unsigned long>( number( 2 ) ) ) );
        return 0;
    }
    Put( stderr, "fake game: unknown mode '" + mode + "'\n" );
    return 99;
}
