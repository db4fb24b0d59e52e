// The system calls the launcher makes, behind one interface with a Windows and a Linux
// implementation, so that the launcher's steps read the same on both.
#pragma once

#include <cstddef>
#include <cstdio>

namespace velmarith::platform
{

#if defined( _WIN32 )
using Handle = void*;     // HANDLE
using Module = void*;     // HMODULE
using PathChar = wchar_t; // the wide forms pass paths and the command line unconverted
using ErrorCode = unsigned long;
struct Process
{
    void* process;
    void* thread;
};
inline constexpr PathChar kGameName[] = L"\\velmarith.exe";
inline constexpr std::size_t kPathBufferSize = 260;
#else
using Handle = int;   // file descriptor
using Module = void*; // unused: a process has one executable
using PathChar = char;
using ErrorCode = int; // errno
struct Process
{
    int pid;
};
inline constexpr PathChar kGameName[] = "/velmarith";
inline constexpr std::size_t kPathBufferSize = 4096;
#endif

// Puts standard output and standard error in binary mode where the C runtime has a text mode.
void UseBinaryStreams();
// Keeps the launcher alive through Ctrl-C and Ctrl-Break (SIGINT) and a closed standard output
// (SIGPIPE), while the game keeps the default reaction it would have had without the launcher.
void LeaveInterruptsToGame();

// Both ends are inheritable on Windows; on Linux both are close-on-exec and above fd 2 (the
// write ends reach the game by StartGame's redirection).
bool CreatePipe( Handle& readEnd, Handle& writeEnd );
bool MakeNonInheritable( Handle handle );
void Close( Handle handle );

bool GetOwnModule( Module& module );
// Fails, with the last error set, when the path does not fit into limit characters with its
// terminator.
bool GetOwnFileName( Module module, PathChar* buffer, std::size_t limit );
// Drops the last path component and the separator before it; a root keeps its separator.
void RemoveFileName( PathChar* path );

// Starts the game with output and error as its standard output and standard error and no
// standard input. Its command line is the launcher's own: GetCommandLineW on Windows, argv on
// Linux.
bool StartGame( const PathChar* gamePath, char** argv, Handle output, Handle error, Process& game );
// Lets go of the game; the launcher never waits for it.
void ReleaseProcess( const Process& game );

// False at the end of the pipe or on any error; a success may carry a count of 0.
bool ReadPipe( Handle pipe, void* buffer, std::size_t size, std::size_t& count );
// Writes everything or gives up silently: a reader that went away must not stop the copy.
void WriteStream( std::FILE* stream, const void* data, std::size_t size );

ErrorCode LastError();
// std::thread reports its failure as an errno value; this sets the equivalent last error.
void SetThreadStartError( int errnoValue );
// The system's text for a code, ending with a line break; null when there is none.
char* GetErrorText( ErrorCode code );
void FreeErrorText( char* text );

} // namespace velmarith::platform
