// Runs a fuzz target once over every file named on the command line or held in a directory
// named there, without libFuzzer: the committed corpus and every past finding then run as a
// regression test on every toolchain.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput( const std::uint8_t* Data, std::size_t Size );

namespace
{
bool Replay( const std::filesystem::path& File )
{
    std::ifstream Stream( File, std::ios::binary );
    if ( !Stream )
    {
        std::fprintf( stderr, "cannot read %s\n", File.string().c_str() );
        return false;
    }
    const std::vector<char> Bytes( ( std::istreambuf_iterator<char>( Stream ) ), std::istreambuf_iterator<char>() );
    // A copy of exactly the input's size, so that a read past its end is caught by the sanitizers.
    std::vector<std::uint8_t> Input( Bytes.begin(), Bytes.end() );
    LLVMFuzzerTestOneInput( Input.data(), Input.size() );
    return true;
}
} // namespace

int main( int ArgCount, char** Args )
{
    std::size_t Count = 0;
    for ( int Index = 1; Index < ArgCount; ++Index )
    {
        const std::filesystem::path Path( Args[Index] );
        std::error_code Error;
        if ( std::filesystem::is_directory( Path, Error ) )
        {
            std::vector<std::filesystem::path> Files;
            for ( const auto& Entry : std::filesystem::directory_iterator( Path ) )
            {
                if ( Entry.is_regular_file() )
                {
                    Files.push_back( Entry.path() );
                }
            }
            std::sort( Files.begin(), Files.end() );
            for ( const auto& File : Files )
            {
                if ( !Replay( File ) )
                {
                    return 1;
                }
                ++Count;
            }
        }
        else if ( !Replay( Path ) )
        {
            return 1;
        }
        else
        {
            ++Count;
        }
    }
    std::printf( "replayed %zu inputs\n", Count );
    // An empty run proves nothing: a missing corpus must not pass.
    return Count == 0 ? 1 : 0;
}
