// The launcher's system calls on Windows: the kernel's wide-character forms, so that paths and
// the command line pass without a code page conversion.
#include "Platform.h"

#if !defined( _WIN32 )
#error "PlatformWindows.cpp belongs to the Windows build; Linux has PlatformLinux.cpp"
#endif

// windows.h first: the other Windows headers rely on it.
#include <windows.h>

#include <shlwapi.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace velmarith::platform
{

namespace
{

// The console sends Ctrl-C and Ctrl-Break to every attached process, the game included; the
// launcher stays to copy what the game prints on its way out. A handler, unlike the ignore
// flag of SetConsoleCtrlHandler(nullptr, TRUE), is not inherited by the game.
BOOL WINAPI PassInterruptToGame( DWORD event )
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

} // namespace

void UseBinaryStreams()
{
    // Text mode would turn the game's "\r\n" into "\r\r\n".
    _setmode( _fileno( stdout ), _O_BINARY );
    _setmode( _fileno( stderr ), _O_BINARY );
}

void LeaveInterruptsToGame()
{
    SetConsoleCtrlHandler( PassInterruptToGame, TRUE );
}

bool CreatePipe( Handle& readEnd, Handle& writeEnd )
{
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    return ::CreatePipe( &readEnd, &writeEnd, &attributes, 0 ) != 0;
}

bool MakeNonInheritable( Handle handle )
{
    return SetHandleInformation( handle, HANDLE_FLAG_INHERIT, 0 ) != 0;
}

void Close( Handle handle )
{
    CloseHandle( handle );
}

bool GetOwnModule( Module& module )
{
    module = GetModuleHandleW( nullptr );
    return module != nullptr;
}

bool GetOwnFileName( Module module, PathChar* buffer, std::size_t limit )
{
    const DWORD length = GetModuleFileNameW( static_cast<HMODULE>( module ), buffer, static_cast<DWORD>( limit ) );
    if ( length == 0 )
    {
        return false;
    }
    // A cut path comes back with the full limit as its length.
    if ( length >= limit )
    {
        SetLastError( ERROR_INSUFFICIENT_BUFFER );
        return false;
    }
    return true;
}

void RemoveFileName( PathChar* path )
{
    PathRemoveFileSpecW( path );
}

bool StartGame( const PathChar* gamePath, char**, Handle output, Handle error, Process& game )
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = error;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info{};
    BOOL started = FALSE;
    DWORD code = 0;
    {
        // CreateProcessW may write into its command line, and GetCommandLineW's must stay intact.
        std::wstring commandLine = GetCommandLineW();
        started =
            CreateProcessW( gamePath, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info );
        code = GetLastError();
    }
    if ( started == 0 )
    {
        // Freeing the copy must not change the code that the failure line reports.
        SetLastError( code );
        return false;
    }
    game.process = info.hProcess;
    game.thread = info.hThread;
    return true;
}

void ReleaseProcess( const Process& game )
{
    CloseHandle( game.process );
    CloseHandle( game.thread );
}

bool ReadPipe( Handle pipe, void* buffer, std::size_t size, std::size_t& count )
{
    DWORD read = 0;
    if ( ReadFile( pipe, buffer, static_cast<DWORD>( size ), &read, nullptr ) == 0 )
    {
        return false;
    }
    count = read;
    return true;
}

void WriteStream( std::FILE* stream, const void* data, std::size_t size )
{
    std::fwrite( data, 1, size, stream );
}

ErrorCode LastError()
{
    return GetLastError();
}

void SetThreadStartError( int errnoValue )
{
    SetLastError( errnoValue == EAGAIN || errnoValue == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_GEN_FAILURE );
}

char* GetErrorText( ErrorCode code )
{
    char* text = nullptr;
    FormatMessageA( FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                    nullptr, code, MAKELANGID( LANG_NEUTRAL, SUBLANG_DEFAULT ), reinterpret_cast<LPSTR>( &text ), 0,
                    nullptr );
    return text;
}

void FreeErrorText( char* text )
{
    LocalFree( text );
}

} // namespace velmarith::platform
