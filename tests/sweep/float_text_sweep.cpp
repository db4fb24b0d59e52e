// Every float's text from the library's own digits (tesk::text::WriteShortestOwn, the form
// Print.h takes where the standard library has no std::to_chars for float) against
// std::to_chars, on all 2^32 bit patterns (the finite ones: infinities and NaNs Print.h writes
// itself). Prints the count; exits 1 at a difference, naming the bits and both texts.
#include "AllPositions.h"

#include "FloatText.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each thread fills its own tally, so the counters need no atomics; main adds them up once the
// threads have been joined.
struct CTally
{
    std::uint64_t Checked = 0;
    std::uint64_t Failures = 0;
    std::uint32_t FirstFailure = 0;
};
} // namespace

int main()
{
    const auto Start = std::chrono::steady_clock::now();
    const std::vector<CTally> Tallies = SweepAllPositions<CTally>(
        []( std::uint64_t Begin, std::uint64_t End, CTally& Tally )
        {
            // The last chunk ends at 2^32, so the index has 64 bits: a 32-bit one would wrap to 0
            // and never reach End.
            for ( std::uint64_t Index = Begin; Index < End; ++Index )
            {
                const std::uint32_t Bits = static_cast<std::uint32_t>( Index );
                // All eight exponent bits set means infinity or NaN: 0x7F7FFFFF, the largest
                // finite float, is checked and 0x7F800000 skipped. This leaves out 2^24 patterns,
                // both signs counted.
                if ( ( Bits & 0x7F800000u ) == 0x7F800000u )
                {
                    continue;
                }
                float Value;
                std::memcpy( &Value, &Bits, sizeof Value );
                char Expected[32];
                char Got[tesk::text::FloatTextCapacity];
                // The shortest text takes at most 15 characters (sign, nine digits, point, four
                // for the exponent), so 32 suffice and the error code is not read.
                const char* const ExpectedEnd = std::to_chars( Expected, Expected + sizeof Expected, Value ).ptr;
                const char* const GotEnd = tesk::text::WriteShortestOwn( Got, Value );
                ++Tally.Checked;
                // Lengths are compared first, so memcmp runs only on texts of equal length and
                // stays within both.
                if ( GotEnd - Got != ExpectedEnd - Expected ||
                     std::memcmp( Got, Expected, static_cast<std::size_t>( GotEnd - Got ) ) != 0 )
                {
                    // Each thread prints its first difference only; later ones are just counted.
                    if ( Tally.Failures++ == 0 )
                    {
                        Tally.FirstFailure = Bits;
                        // std::to_chars writes no terminating zero, so the texts are copied into
                        // strings for %s.
                        std::fprintf(
                            stderr, "0x%08X: %s, std::to_chars gives %s\n", static_cast<unsigned>( Bits ),
                            std::string( Got, static_cast<std::size_t>( GotEnd - Got ) ).c_str(),
                            std::string( Expected, static_cast<std::size_t>( ExpectedEnd - Expected ) ).c_str() );
                    }
                }
            }
        } );
    CTally Total;
    for ( const CTally& Tally : Tallies )
    {
        Total.Checked += Tally.Checked;
        Total.Failures += Tally.Failures;
    }
    const double Seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - Start ).count();
    std::printf( "%llu finite floats, %llu texts different from std::to_chars (%.0f s on %u threads)\n",
                 static_cast<unsigned long long>( Total.Checked ), static_cast<unsigned long long>( Total.Failures ),
                 Seconds, SweepThreadCount() );
    return Total.Failures == 0 ? 0 : 1;
}
