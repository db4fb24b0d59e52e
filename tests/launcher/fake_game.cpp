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
//   handles              (Windows) the kind of each standard handle, on both streams
//   interrupt            "ready\n", then on SIGINT (Linux) or Ctrl-C / Ctrl-Break (Windows) a
//                        line on each stream
//   env NAME             the value of the environment variable NAME on stdout, or "(unset)"
//   handshake OUT ERR    "out\n" on stdout, then waits until the file OUT exists; "err\n" on
//                        stderr, then waits until ERR exists: a launcher that holds output back
//                        makes it wait in vain ("timed out" on stderr, status 3)
//   spawn CLOSED PROGRAM ARGS...
//                        (Windows) runs PROGRAM with the standard handles named in CLOSED
//                        (digits 0, 1, 2) null and its own for the others; exits with its status
//   error-text CODE      the system's text for an error code, as the launcher prints it
//   where                its own path, UTF-8, on stdout
//   repeat MIB CHUNK     MIB MiB of one repeated CHUNK-byte buffer on stdout (cheap to make)
//   timed COUNT MS       COUNT lines on stdout, each the monotonic clock in ns when written,
//                        MS milliseconds apart
//   close-out MIB        "out\n" on stdout, closes its stdout, then MIB MiB on stderr (the
//                        large mode's stream 1): a launcher that ends with the output pipe
//                        loses them
//   until-broken S REPORT STOP
//                        64 KiB writes on stdout (S = 1) or stderr (S = 2) until one fails,
//                        then "write failed\n" into the file REPORT. A write that blocks for
//                        good shows as "still writing\n" there, written once the file STOP
//                        appears (or after 60 s), and status 3
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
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

bool FileExists( const std::string& path );

bool WaitForFile( const std::string& path )
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds( 60 );
    while ( !FileExists( path ) )
    {
        if ( std::chrono::steady_clock::now() > deadline )
        {
            return false;
        }
        SleepMilliseconds( 5 );
    }
    return true;
}

int Handshake( const std::string& outFlag, const std::string& errFlag )
{
    Put( stdout, "out\n" );
    if ( !WaitForFile( outFlag ) )
    {
        Put( stderr, "timed out\n" );
        return 3;
    }
    Put( stderr, "err\n" );
    if ( !WaitForFile( errFlag ) )
    {
        Put( stderr, "timed out\n" );
        return 3;
    }
    return 0;
}

void CloseStream( std::FILE* stream );
bool WriteRaw( int stream, const char* data, std::size_t size );
void IgnoreBrokenPipe();

int CloseOutput( std::uint64_t total )
{
    Put( stdout, "out\n" );
    CloseStream( stdout );
    std::vector<char> buffer( 65536 );
    for ( std::uint64_t written = 0; written < total; written += buffer.size() )
    {
        FillStream( 1, written, buffer.data(), buffer.size() );
        Put( stderr, buffer.data(), buffer.size() );
    }
    return 0;
}

// The report appears whole: written under another name, then renamed.
void Report( const std::string& path, const char* text )
{
    const std::string temporary = path + ".writing";
    if ( std::FILE* file = std::fopen( temporary.c_str(), "wb" ) )
    {
        std::fputs( text, file );
        std::fclose( file );
        std::rename( temporary.c_str(), path.c_str() );
    }
}

int UntilBroken( int stream, const std::string& report, const std::string& stop )
{
    IgnoreBrokenPipe();
    std::thread(
        [report, stop]
        {
            WaitForFile( stop );
            Report( report, "still writing\n" );
            std::_Exit( 3 );
        } )
        .detach();
    const std::vector<char> buffer( 65536, 'w' );
    while ( WriteRaw( stream, buffer.data(), buffer.size() ) )
    {
    }
    Report( report, "write failed\n" );
    return 0;
}

#if defined( _WIN32 )

void CloseStream( std::FILE* stream )
{
    // The standard handle itself: the pipe ends when its last holder closes it.
    std::fflush( stream );
    const DWORD which = stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    CloseHandle( GetStdHandle( which ) );
    SetStdHandle( which, nullptr );
}

bool WriteRaw( int stream, const char* data, std::size_t size )
{
    const HANDLE handle = GetStdHandle( stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE );
    DWORD written = 0;
    return WriteFile( handle, data, static_cast<DWORD>( size ), &written, nullptr ) != 0 && written == size;
}

void IgnoreBrokenPipe()
{
}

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

std::wstring ToWide( const std::string& text )
{
    const int size = MultiByteToWideChar( CP_UTF8, 0, text.c_str(), -1, nullptr, 0 );
    std::wstring out( static_cast<std::size_t>( size ), L'\0' );
    MultiByteToWideChar( CP_UTF8, 0, text.c_str(), -1, &out[0], size );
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

bool FileExists( const std::string& path )
{
    return GetFileAttributesW( ToWide( path ).c_str() ) != INVALID_FILE_ATTRIBUTES;
}

int Descriptors()
{
    return 20;
}

const char* HandleKind( DWORD which )
{
    const HANDLE handle = GetStdHandle( which );
    if ( handle == nullptr || handle == INVALID_HANDLE_VALUE )
    {
        return "none";
    }
    switch ( GetFileType( handle ) )
    {
    case FILE_TYPE_PIPE:
        return "pipe";
    case FILE_TYPE_DISK:
        return "disk";
    case FILE_TYPE_CHAR:
        return "char";
    default:
        return "unknown";
    }
}

int Handles()
{
    const std::string report = std::string( "stdin " ) + HandleKind( STD_INPUT_HANDLE ) + "\nstdout " +
                               HandleKind( STD_OUTPUT_HANDLE ) + "\nstderr " + HandleKind( STD_ERROR_HANDLE ) + "\n";
    Put( stdout, report );
    Put( stderr, report );
    return 0;
}

HANDLE gInterrupted = nullptr;

BOOL WINAPI OnControl( DWORD event )
{
    if ( event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT )
    {
        SetEvent( gInterrupted );
        return TRUE;
    }
    return FALSE;
}

int Interrupt()
{
    gInterrupted = CreateEventW( nullptr, TRUE, FALSE, nullptr );
    SetConsoleCtrlHandler( OnControl, TRUE );
    Put( stdout, "ready\n" );
    if ( WaitForSingleObject( gInterrupted, 120000 ) != WAIT_OBJECT_0 )
    {
        Put( stderr, "no interrupt came\n" );
        return 3;
    }
    Put( stdout, "interrupted, out\n" );
    Put( stderr, "interrupted, err\n" );
    return 0;
}

// One argument as the C runtime splits command lines: quoted when needed, backslashes doubled
// only before a quote.
std::wstring Quoted( const std::wstring& argument )
{
    if ( !argument.empty() && argument.find_first_of( L" \t\"" ) == std::wstring::npos )
    {
        return argument;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for ( const wchar_t c : argument )
    {
        if ( c == L'\\' )
        {
            ++backslashes;
            continue;
        }
        out.append( c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\' );
        backslashes = 0;
        out.push_back( c );
    }
    out.append( 2 * backslashes, L'\\' );
    out.push_back( L'"' );
    return out;
}

int Spawn( const std::vector<std::string>& arguments )
{
    if ( arguments.size() < 4 )
    {
        return 30;
    }
    const std::string& closed = arguments[2];
    const std::wstring program = ToWide( arguments[3] );
    std::wstring commandLine;
    for ( std::size_t i = 3; i < arguments.size(); ++i )
    {
        commandLine += ( i > 3 ? L" " : L"" ) + Quoted( ToWide( arguments[i] ) );
    }
    const auto handle = [&]( char digit, DWORD which )
    { return closed.find( digit ) != std::string::npos ? nullptr : GetStdHandle( which ); };
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.hStdInput = handle( '0', STD_INPUT_HANDLE );
    startup.hStdOutput = handle( '1', STD_OUTPUT_HANDLE );
    startup.hStdError = handle( '2', STD_ERROR_HANDLE );
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info{};
    if ( !CreateProcessW( program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &info ) )
    {
        return 31;
    }
    CloseHandle( info.hThread );
    WaitForSingleObject( info.hProcess, INFINITE );
    DWORD status = 32;
    GetExitCodeProcess( info.hProcess, &status );
    CloseHandle( info.hProcess );
    return static_cast<int>( status );
}

std::string Environment( const std::string& name )
{
    const std::wstring wideName = ToWide( name );
    const DWORD size = GetEnvironmentVariableW( wideName.c_str(), nullptr, 0 );
    if ( size == 0 )
    {
        return "(unset)";
    }
    std::wstring value( size, L'\0' );
    value.resize( GetEnvironmentVariableW( wideName.c_str(), &value[0], size ) );
    return ToUtf8( value.c_str() );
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

void CloseStream( std::FILE* stream )
{
    std::fclose( stream );
}

bool WriteRaw( int stream, const char* data, std::size_t size )
{
    while ( size > 0 )
    {
        const ssize_t written = write( stream, data, size );
        if ( written == -1 && errno == EINTR )
        {
            continue;
        }
        if ( written <= 0 )
        {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>( written );
    }
    return true;
}

// A failing write then returns EPIPE instead of ending the game.
void IgnoreBrokenPipe()
{
    std::signal( SIGPIPE, SIG_IGN );
}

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

bool FileExists( const std::string& path )
{
    return access( path.c_str(), F_OK ) == 0;
}

int Handles()
{
    return 20;
}

int Spawn( const std::vector<std::string>& )
{
    return 20;
}

std::string Environment( const std::string& name )
{
    const char* value = std::getenv( name.c_str() );
    return value != nullptr ? value : "(unset)";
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
    if ( mode == "handles" )
    {
        return Handles();
    }
    if ( mode == "env" && arguments.size() == 3 )
    {
        Put( stdout, Environment( arguments[2] ) + "\n" );
        return 0;
    }
    if ( mode == "handshake" && arguments.size() == 4 )
    {
        return Handshake( arguments[2], arguments[3] );
    }
    if ( mode == "spawn" )
    {
        return Spawn( arguments );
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
    if ( mode == "close-out" )
    {
        return CloseOutput( number( 2 ) << 20 );
    }
    if ( mode == "until-broken" && arguments.size() == 5 )
    {
        return UntilBroken( static_cast<int>( number( 2 ) ), arguments[3], arguments[4] );
    }
    if ( mode == "error-text" )
    {
        Put( stdout, ErrorText( static_cast<unsigned long>( number( 2 ) ) ) );
        return 0;
    }
    Put( stderr, "fake game: unknown mode '" + mode + "'\n" );
    return 99;
}
