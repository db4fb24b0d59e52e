// tesk::Sin, tesk::Cos and tesk::SinCos against MPFR's correctly rounded sine and cosine.
//
//   tesk_core_trig_reference sample       the committed hard cases (TrigCases.h) and a sample
//                                         of about 700000 floats of every binade, both signs
//   tesk_core_trig_reference exhaustive [--cases FILE]
//                                         every one of the 2^32 floats, on all threads; FILE
//                                         gets the hardest cases found, as TrigCases.h holds
//
// The reference of x is MPFR's sine and cosine of |x| rounded to binary32 (round to nearest,
// ties to even, with binary32's exponent range and subnormals); sin(-x) = -sin(x) and
// cos(-x) = cos(x) hold exactly for those, so each MPFR evaluation checks x and -x. sample
// rounds MPFR's result to 24 bits directly. exhaustive computes it to 64 bits, which also tells
// how close to a midpoint between two floats the exact value lies, and rounds that to binary32;
// where the 64-bit value is itself such a midpoint, MPFR's ternary value (the side of it on which
// the exact value lies) decides.
//
// Every result must have the reference's bits; SinCos must give Sin's and Cos's. Infinities
// must give the NaN 0x7FC00000, a NaN itself quieted. Prints each failure (up to 20) and a
// summary; exits 1 on any failure.
#include "FloatBits.h"
#include "TrigCases.h"

#include <tesk_core/Trig.h>

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using std::uint32_t;
using std::uint64_t;

// What our functions must give for an infinity or a NaN.
uint32_t NotANumberBits( uint32_t XBits )
{
    return ( XBits & 0x7FFFFFFFu ) > 0x7F800000u ? XBits | 0x00400000u : 0x7FC00000u;
}

std::mutex gPrintLock;
std::atomic<uint64_t> gFailures( 0 );

void Fail( const char* What, uint32_t XBits, uint32_t Got, uint32_t Expected )
{
    if ( gFailures++ < 20 )
    {
        const std::lock_guard<std::mutex> Lock( gPrintLock );
        std::printf( "FAIL: %s( 0x%08" PRIX32 " = %.9g ) = 0x%08" PRIX32 ", expected 0x%08" PRIX32 "\n", What, XBits,
                     static_cast<double>( FromBits( XBits ) ), Got, Expected );
    }
}

// Our three functions at x and -x against the reference of |x|; for an infinity or a NaN
// against NotANumberBits.
void CheckOurs( uint32_t Magnitude, uint32_t SinBits, uint32_t CosBits )
{
    const bool Finite = Magnitude < 0x7F800000u;
    for ( const uint32_t Sign : { 0u, 0x80000000u } )
    {
        const uint32_t XBits = Magnitude | Sign;
        const float X = FromBits( XBits );
        if ( !Finite )
        {
            SinBits = CosBits = NotANumberBits( XBits ) ^ Sign;
        }
        const uint32_t WantSin = SinBits ^ Sign;
        CosBits = Finite ? CosBits : WantSin;
        const uint32_t S = Bits( tesk::Sin( X ) );
        const uint32_t C = Bits( tesk::Cos( X ) );
        float PairS;
        float PairC;
        tesk::SinCos( X, PairS, PairC );
        if ( S != WantSin )
        {
            Fail( "Sin", XBits, S, WantSin );
        }
        if ( C != CosBits )
        {
            Fail( "Cos", XBits, C, CosBits );
        }
        if ( Bits( PairS ) != WantSin )
        {
            Fail( "SinCos (sine)", XBits, Bits( PairS ), WantSin );
        }
        if ( Bits( PairC ) != CosBits )
        {
            Fail( "SinCos (cosine)", XBits, Bits( PairC ), CosBits );
        }
    }
}

// MPFR with binary32's exponent range (set per thread: MPFR keeps it thread-local).
void UseBinary32Range()
{
    mpfr_set_emin( -148 );
    mpfr_set_emax( 128 );
}

// The correctly rounded binary32 sine and cosine of a finite X >= 0, rounded by MPFR directly.
struct CReference24
{
    mpfr_t x;
    mpfr_t s;
    mpfr_t c;
    CReference24()
    {
        mpfr_init2( x, 24 );
        mpfr_init2( s, 24 );
        mpfr_init2( c, 24 );
    }
    ~CReference24() { mpfr_clears( x, s, c, static_cast<mpfr_ptr>( nullptr ) ); }
    CReference24( const CReference24& ) = delete;
    CReference24& operator=( const CReference24& ) = delete;

    void Evaluate( float X, uint32_t& SinBits, uint32_t& CosBits )
    {
        mpfr_set_flt( x, X, MPFR_RNDN );
        int Ternary = mpfr_sin( s, x, MPFR_RNDN );
        mpfr_subnormalize( s, Ternary, MPFR_RNDN );
        Ternary = mpfr_cos( c, x, MPFR_RNDN );
        mpfr_subnormalize( c, Ternary, MPFR_RNDN );
        SinBits = Bits( mpfr_get_flt( s, MPFR_RNDN ) );
        CosBits = Bits( mpfr_get_flt( c, MPFR_RNDN ) );
    }
};

// ---- sample ----

int RunSample()
{
    UseBinary32Range();
    CReference24 Reference;
    uint64_t Checked = 0;
    const auto Check = [&]( uint32_t Magnitude )
    {
        if ( Magnitude >= 0x7F800000u )
        {
            CheckOurs( Magnitude, NotANumberBits( Magnitude ), NotANumberBits( Magnitude ) );
        }
        else
        {
            uint32_t S;
            uint32_t C;
            Reference.Evaluate( FromBits( Magnitude ), S, C );
            CheckOurs( Magnitude, S, C );
        }
        ++Checked;
    };
    // The committed table must hold MPFR's values, and ours must match them.
    for ( const CTrigCase& Case : TrigCases )
    {
        uint32_t S;
        uint32_t C;
        Reference.Evaluate( FromBits( Case.X ), S, C );
        if ( S != Case.Sin || C != Case.Cos )
        {
            Fail( "the table's entry for", Case.X, Case.Sin, S );
        }
        Check( Case.X );
    }
    // Every 9973rd float of each binade from 2^-149 up, infinities and NaNs included.
    for ( uint32_t Magnitude = 0; Magnitude < 0x80000000u; Magnitude += 9973 )
    {
        Check( Magnitude );
    }
    // Denser where rotations live: every 509th float in [2^-3, 2^3], and the 20000 floats each
    // side of 2^9 and of 2^20, where the fast path's reduction changes.
    for ( uint32_t Magnitude = 0x3E000000u; Magnitude < 0x41000000u; Magnitude += 509 )
    {
        Check( Magnitude );
    }
    for ( const uint32_t Edge : { 0x44000000u, 0x49800000u } )
    {
        for ( uint32_t Magnitude = Edge - 20000; Magnitude < Edge + 20000; ++Magnitude )
        {
            Check( Magnitude );
        }
    }
    std::printf( "%" PRIu64 " floats and their negatives checked against MPFR (%zu committed hard cases among "
                 "them): %" PRIu64 " failures\n",
                 Checked, sizeof TrigCases / sizeof TrigCases[0], gFailures.load() );
    return gFailures.load() == 0 ? 0 : 1;
}

// ---- exhaustive ----

// How close the exact value lies to a midpoint between two floats: its distance from the
// nearest one in units of 2^-64 of its binade (2^40 units make one float ulp); 0 means closer
// than that.
struct CHardCase
{
    uint64_t Distance;
    uint32_t Magnitude;
    bool IsCos;
};

bool Harder( const CHardCase& A, const CHardCase& B )
{
    return A.Distance < B.Distance || ( A.Distance == B.Distance && A.Magnitude < B.Magnitude );
}

// The hardest cases of each function, overall and per binade of the argument.
constexpr std::size_t KeepOverall = 24;
constexpr std::size_t KeepPerBinade = 2;

struct CHardest
{
    std::vector<CHardCase> Overall[2];
    std::vector<CHardCase> ByBinade[2][256];

    static void Keep( std::vector<CHardCase>& List, const CHardCase& Case, std::size_t Limit )
    {
        if ( List.size() == Limit && !Harder( Case, List.back() ) )
        {
            return;
        }
        List.insert( std::upper_bound( List.begin(), List.end(), Case, Harder ), Case );
        if ( List.size() > Limit )
        {
            List.pop_back();
        }
    }
    void Add( const CHardCase& Case )
    {
        Keep( Overall[Case.IsCos], Case, KeepOverall );
        Keep( ByBinade[Case.IsCos][Case.Magnitude >> 23], Case, KeepPerBinade );
    }
    void Merge( const CHardest& Other )
    {
        for ( int f = 0; f < 2; ++f )
        {
            for ( const CHardCase& Case : Other.Overall[f] )
            {
                Keep( Overall[f], Case, KeepOverall );
            }
            for ( int b = 0; b < 256; ++b )
            {
                for ( const CHardCase& Case : Other.ByBinade[f][b] )
                {
                    Keep( ByBinade[f][b], Case, KeepPerBinade );
                }
            }
        }
    }
};

struct CTally
{
    uint64_t Checked = 0;
    uint64_t OnMidpoint64 = 0; // 64-bit values on a midpoint, decided by the ternary value
    CHardest Hardest;
};

// Below 2^-16 the 24-bit rounding is used (subnormal results), and nothing there is hard.
constexpr uint32_t HardnessFrom = 0x37800000u;

// A 64-bit MPFR value (and its ternary value) to binary32, and its distance from a midpoint.
// Used from 2^-16 on, where neither the sine nor the cosine is below 2^-40: no subnormals.
uint32_t RoundTo32( mpfr_t V, int Ternary, mpfr_t Scratch, uint64_t& Distance, bool& OnMidpoint )
{
    const mpfr_exp_t Exponent = mpfr_get_exp( V ); // |V| in [2^(Exponent-1), 2^Exponent)
    mpfr_abs( Scratch, V, MPFR_RNDN );
    mpfr_mul_2si( Scratch, Scratch, 64 - Exponent, MPFR_RNDN );
    const uint64_t Mantissa = mpfr_get_uj( Scratch, MPFR_RNDN ); // exact: 64 bits
    const uint64_t Below = Mantissa & ( ( uint64_t( 1 ) << 40 ) - 1 );
    const uint64_t Half = uint64_t( 1 ) << 39;
    Distance = Below > Half ? Below - Half : Half - Below;
    OnMidpoint = Distance == 0;
    mpfr_rnd_t Rounding = MPFR_RNDN;
    if ( OnMidpoint )
    {
        // The exact value is below V when Ternary > 0.
        Rounding = Ternary > 0 ? MPFR_RNDD : MPFR_RNDU;
    }
    return Bits( mpfr_get_flt( V, Rounding ) );
}

void SweepMagnitudes( uint64_t Begin, uint64_t End, CTally& Tally )
{
    UseBinary32Range();
    CReference24 Reference;
    mpfr_t x;
    mpfr_t s;
    mpfr_t c;
    mpfr_t Scratch;
    mpfr_init2( x, 24 );
    mpfr_init2( s, 64 );
    mpfr_init2( c, 64 );
    mpfr_init2( Scratch, 64 );
    for ( uint64_t Index = Begin; Index < End; ++Index )
    {
        const auto Magnitude = static_cast<uint32_t>( Index );
        ++Tally.Checked;
        if ( Magnitude >= 0x7F800000u )
        {
            CheckOurs( Magnitude, NotANumberBits( Magnitude ), NotANumberBits( Magnitude ) );
            continue;
        }
        if ( Magnitude < HardnessFrom )
        {
            uint32_t S;
            uint32_t C;
            Reference.Evaluate( FromBits( Magnitude ), S, C );
            CheckOurs( Magnitude, S, C );
            continue;
        }
        mpfr_set_flt( x, FromBits( Magnitude ), MPFR_RNDN );
        const int Ternary = mpfr_sin_cos( s, c, x, MPFR_RNDN );
        // mpfr_sin_cos's ternary value: the sine's in the low two bits, the cosine's above.
        const int SinTernary = ( Ternary & 3 ) == 2 ? -1 : ( Ternary & 3 );
        const int CosTernary = ( ( Ternary >> 2 ) & 3 ) == 2 ? -1 : ( ( Ternary >> 2 ) & 3 );
        uint64_t SinDistance;
        uint64_t CosDistance;
        bool SinOnMidpoint;
        bool CosOnMidpoint;
        const uint32_t S = RoundTo32( s, SinTernary, Scratch, SinDistance, SinOnMidpoint );
        const uint32_t C = RoundTo32( c, CosTernary, Scratch, CosDistance, CosOnMidpoint );
        Tally.OnMidpoint64 += SinOnMidpoint + CosOnMidpoint;
        CheckOurs( Magnitude, S, C );
        Tally.Hardest.Add( { SinDistance, Magnitude, false } );
        Tally.Hardest.Add( { CosDistance, Magnitude, true } );
    }
    mpfr_clears( x, s, c, Scratch, static_cast<mpfr_ptr>( nullptr ) );
}

// The distance of a hard case again, at 256 bits, in units of 2^-64 of the binade (fractional).
double PreciseDistance( uint32_t Magnitude, bool IsCos )
{
    mpfr_t x;
    mpfr_t y;
    mpfr_init2( x, 24 );
    mpfr_init2( y, 256 );
    mpfr_set_flt( x, FromBits( Magnitude ), MPFR_RNDN );
    if ( IsCos )
    {
        mpfr_cos( y, x, MPFR_RNDN );
    }
    else
    {
        mpfr_sin( y, x, MPFR_RNDN );
    }
    mpfr_abs( y, y, MPFR_RNDN );
    const mpfr_exp_t Exponent = mpfr_get_exp( y );
    // y 2^(25 - Exponent) lies in [2^24, 2^25); the midpoints are its odd integers.
    mpfr_mul_2si( y, y, 25 - Exponent, MPFR_RNDN );
    mpfr_t Nearest;
    mpfr_init2( Nearest, 256 );
    mpfr_sub_ui( Nearest, y, 1, MPFR_RNDN );
    mpfr_div_2ui( Nearest, Nearest, 1, MPFR_RNDN );
    mpfr_rint( Nearest, Nearest, MPFR_RNDN ); // (y - 1) / 2 rounded: the nearest odd is 2n + 1
    mpfr_mul_2ui( Nearest, Nearest, 1, MPFR_RNDN );
    mpfr_add_ui( Nearest, Nearest, 1, MPFR_RNDN );
    mpfr_sub( y, y, Nearest, MPFR_RNDN );
    mpfr_abs( y, y, MPFR_RNDN );
    mpfr_mul_2si( y, y, 39, MPFR_RNDN ); // 2^-25 of the binade is 2^39 units of 2^-64
    const double Distance = mpfr_get_d( y, MPFR_RNDN );
    mpfr_clears( x, y, Nearest, static_cast<mpfr_ptr>( nullptr ) );
    return Distance;
}

int RunExhaustive( const char* CasesFile )
{
    const auto Start = std::chrono::steady_clock::now();
    const unsigned ThreadCount = std::max( 1u, std::thread::hardware_concurrency() );
    constexpr uint64_t Total = uint64_t( 1 ) << 31;
    constexpr uint64_t ChunkCount = 8192;
    constexpr uint64_t ChunkSize = Total / ChunkCount;
    std::atomic<uint64_t> NextChunk( 0 );
    std::vector<CTally> Tallies( ThreadCount );
    std::vector<std::thread> Threads;
    for ( unsigned Thread = 0; Thread < ThreadCount; ++Thread )
    {
        Threads.emplace_back(
            [&, Thread]
            {
                for ( uint64_t Chunk; ( Chunk = NextChunk++ ) < ChunkCount; )
                {
                    SweepMagnitudes( Chunk * ChunkSize, ( Chunk + 1 ) * ChunkSize, Tallies[Thread] );
                }
            } );
    }
    for ( std::thread& Thread : Threads )
    {
        Thread.join();
    }
    CTally All;
    for ( const CTally& Tally : Tallies )
    {
        All.Checked += Tally.Checked;
        All.OnMidpoint64 += Tally.OnMidpoint64;
        All.Hardest.Merge( Tally.Hardest );
    }
    const double Seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - Start ).count();
    std::printf( "%" PRIu64 " magnitudes, each with both signs: %" PRIu64 " floats; Sin, Cos and SinCos against "
                 "MPFR: %" PRIu64 " failures; %u threads, %.0f s\n",
                 All.Checked, 2 * All.Checked, gFailures.load(), ThreadCount, Seconds );
    std::printf( "64-bit MPFR values on a midpoint (decided by the ternary value): %" PRIu64 "\n", All.OnMidpoint64 );
    for ( int f = 0; f < 2; ++f )
    {
        std::printf( "hardest %s arguments (distance of the exact value from a midpoint, in float ulps):\n",
                     f ? "cosine" : "sine" );
        for ( std::size_t i = 0; i < All.Hardest.Overall[f].size() && i < 8; ++i )
        {
            const CHardCase& Case = All.Hardest.Overall[f][i];
            const double Distance = PreciseDistance( Case.Magnitude, Case.IsCos );
            std::printf( "  0x%08" PRIX32 " (%.9g): 2^%.2f ulp\n", Case.Magnitude,
                         static_cast<double>( FromBits( Case.Magnitude ) ), std::log2( Distance ) - 40.0 );
        }
    }
    if ( CasesFile )
    {
        std::vector<uint32_t> Inputs;
        for ( int f = 0; f < 2; ++f )
        {
            for ( const CHardCase& Case : All.Hardest.Overall[f] )
            {
                Inputs.push_back( Case.Magnitude );
            }
            for ( const std::vector<CHardCase>& List : All.Hardest.ByBinade[f] )
            {
                for ( const CHardCase& Case : List )
                {
                    Inputs.push_back( Case.Magnitude );
                }
            }
        }
        Inputs.insert( Inputs.end(), std::begin( NotableArguments ), std::end( NotableArguments ) );
        std::sort( Inputs.begin(), Inputs.end() );
        Inputs.erase( std::unique( Inputs.begin(), Inputs.end() ), Inputs.end() );
        std::FILE* File = std::fopen( CasesFile, "w" );
        if ( !File )
        {
            std::perror( CasesFile );
            return 1;
        }
        UseBinary32Range();
        CReference24 Reference;
        for ( const uint32_t Magnitude : Inputs )
        {
            uint32_t S;
            uint32_t C;
            Reference.Evaluate( FromBits( Magnitude ), S, C );
            std::fprintf( File,
                          "    { 0x%08" PRIX32 "u, 0x%08" PRIX32 "u, 0x%08" PRIX32 "u }, // %.9g: 2^%.1f, 2^%.1f\n",
                          Magnitude, S, C, static_cast<double>( FromBits( Magnitude ) ),
                          std::log2( PreciseDistance( Magnitude, false ) ) - 40.0,
                          std::log2( PreciseDistance( Magnitude, true ) ) - 40.0 );
            // (Subnormal results have no binade of their own: their distance is not meaningful.)
        }
        std::fclose( File );
        std::printf( "%zu hard cases written to %s\n", Inputs.size(), CasesFile );
    }
    return gFailures.load() == 0 ? 0 : 1;
}

} // namespace

int main( int argc, char** argv )
{
    const std::string Mode = argc > 1 ? argv[1] : "";
    if ( Mode == "sample" && argc == 2 )
    {
        return RunSample();
    }
    if ( Mode == "exhaustive" && ( argc == 2 || ( argc == 4 && std::string( argv[2] ) == "--cases" ) ) )
    {
        return RunExhaustive( argc == 4 ? argv[3] : nullptr );
    }
    std::fprintf( stderr, "usage: tesk_core_trig_reference sample | exhaustive [--cases FILE]\n" );
    return 2;
}
