// A lockstep simulation on tesk_core: 48 dice tumbling in a rotating drum for 3000 steps,
// ending with a hash of the whole state. Every client of a lockstep match, every replay and
// every server check that runs this code gets the same hash, on every compiler, instruction set
// and platform the library supports. The rules it follows are those of docs/determinism.md:
//
// - the simulation unit is built with -ffp-contract=off and without -ffast-math (CMakeLists.txt);
// - each step runs inside tesk::CStrictFloatScope;
// - each sampler draw is a statement of its own;
// - no C runtime math function but the square root; sines and cosines come from tesk::SinCos.
//
// Usage: lockstep [--flip-bit STEP]
// --flip-bit flips the lowest bit of one die's x coordinate before step STEP: a one-bit
// difference between two clients, which the hash shows.
#include <tesk_core/Batch.h>
#include <tesk_core/FloatEnvironment.h>
#include <tesk_core/Matrix4f.h>
#include <tesk_core/Quaternion.h>
#include <tesk_core/Random.h>
#include <tesk_core/Trig.h>
#include <tesk_core/Vector.h>

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

constexpr std::size_t DieCount = 48;
constexpr int StepCount = 3000;
constexpr float TimeStep = 1.0f / 240.0f;

const CVector3f Gravity( 0.0f, -9.81f, 0.0f );

// The drum: a cylinder about its own z axis, turning about it at DrumSpeed radians per second.
// Like a cement mixer's, its axis is tilted up from the horizontal by DrumTilt radians; its centre
// stands at DrumCentre. (Tilted and off the origin, its transform has few zero elements, so
// that the order of a product's additions shows in the result.)
constexpr float DrumRadius = 3.5f;
constexpr float DrumHalfLength = 1.8f;
constexpr float DrumSpeed = 1.5f;
constexpr float DrumTilt = 0.35f;
const CVector3f DrumCentre( 0.5f, 4.0f, -0.25f );

// Contacts push with a spring and a damper per unit of mass, and friction slows the sliding
// speed, up to Coulomb's limit.
constexpr float ContactStiffness = 2000.0f;
constexpr float ContactDamping = 20.0f;
constexpr float FrictionRate = 30.0f;
constexpr float FrictionLimit = 0.5f;
constexpr float LinearDrag = 0.9995f;
constexpr float AngularDrag = 0.999f;

// A die's transform takes the unit cube [-1, 1]^3 onto the die (its scale is the die's half
// extents), so these eight corners serve every die.
const CVector4f UnitCorners[8] = {
    CVector4f( -1.0f, -1.0f, -1.0f, 1.0f ), CVector4f( 1.0f, -1.0f, -1.0f, 1.0f ),
    CVector4f( -1.0f, 1.0f, -1.0f, 1.0f ),  CVector4f( 1.0f, 1.0f, -1.0f, 1.0f ),
    CVector4f( -1.0f, -1.0f, 1.0f, 1.0f ),  CVector4f( 1.0f, -1.0f, 1.0f, 1.0f ),
    CVector4f( -1.0f, 1.0f, 1.0f, 1.0f ),   CVector4f( 1.0f, 1.0f, 1.0f, 1.0f ),
};

struct CDie
{
    CVector3f Position;
    CVector3f Velocity;
    CQuaternion Orientation;
    CVector3f AngularVelocity; // in the world's axes
    CVector3f HalfExtents;
    float BoundingRadius; // of the ball around the die
    float Mass;
    CVector3f InverseInertia; // about the die's own axes
};

struct CWorld
{
    std::array<CDie, DieCount> Dice;
    float DrumAngle = 0.0f;
    std::uint32_t GustPosition = 0; // where the gusts' sampler continues, part of the state
    // What each step computes from the state on its way.
    std::array<CMatrix4f, DieCount> DieToWorld;
    std::array<CMatrix4f, DieCount> WorldToDie;
    std::array<CMatrix4f, DieCount> DieInDrum;
    std::array<CVector3f, DieCount> Force;
    std::array<CVector3f, DieCount> Torque;
};

CVector3f MultiplyPerComponent( const CVector3f& A, const CVector3f& B )
{
    return CVector3f( A.x * B.x, A.y * B.y, A.z * B.z );
}

float Clamp( float Value, float Low, float High )
{
    return Value < Low ? Low : ( Value > High ? High : Value );
}

float Smallest( const CVector3f& V )
{
    const float Low = V.x < V.y ? V.x : V.y;
    return Low < V.z ? Low : V.z;
}

// One draw in [Low, High]: called once per statement, so every compiler takes the draws in the
// same order (the order of a call's arguments is unspecified).
float Draw( CRandom& Random, float Low, float High )
{
    const float T = Random.NextFloat();
    return Low + ( High - Low ) * T;
}

// A rotation from an angle, with the library's correctly rounded sine and cosine: the same bits
// on every platform, whatever TESK_PORTABLE_TRIG choice the installed library was built with.
// (Without that option CQuaternion::FromAxisAngle takes the C runtime's sinf and cosf, which
// differ between runtimes; a game that calls it checks tesk_core_PORTABLE_TRIG after
// find_package.)
CQuaternion RotationAbout( const CVector3f& UnitAxis, float Angle )
{
    float s;
    float c;
    tesk::SinCos( 0.5f * Angle, s, c );
    return CQuaternion( UnitAxis.x * s, UnitAxis.y * s, UnitAxis.z * s, c );
}

CMatrix4f CalcDrumToWorld( float DrumAngle )
{
    const CQuaternion Tilt = RotationAbout( CVector3f( 1.0f, 0.0f, 0.0f ), -DrumTilt );
    const CQuaternion Turn = RotationAbout( CVector3f( 0.0f, 0.0f, 1.0f ), DrumAngle );
    return CMatrix4f::BuildTransform( DrumCentre, Tilt * Turn, 1.0f );
}

// The dice on a 4 x 4 x 3 grid in the drum, each of a random size, orientation and speed: the
// sampler's fixed seed makes every client start from the same state.
CWorld CreateWorld()
{
    CWorld World;
    const CMatrix4f DrumToWorld = CalcDrumToWorld( World.DrumAngle );
    CRandom Random( 0, 2027 );
    for ( std::size_t i = 0; i < DieCount; ++i )
    {
        CDie& Die = World.Dice[i];
        const float HalfX = Draw( Random, 0.12f, 0.3f );
        const float HalfY = Draw( Random, 0.12f, 0.3f );
        const float HalfZ = Draw( Random, 0.12f, 0.3f );
        Die.HalfExtents = CVector3f( HalfX, HalfY, HalfZ );
        Die.BoundingRadius = Die.HalfExtents.CalcLength();
        Die.Mass = 8.0f * HalfX * HalfY * HalfZ * 1000.0f; // as dense as water
        const float ToInertia = 3.0f / Die.Mass;
        Die.InverseInertia =
            CVector3f( ToInertia / ( HalfY * HalfY + HalfZ * HalfZ ), ToInertia / ( HalfX * HalfX + HalfZ * HalfZ ),
                       ToInertia / ( HalfX * HalfX + HalfY * HalfY ) );

        const float JitterX = Draw( Random, -0.05f, 0.05f );
        const float JitterY = Draw( Random, -0.05f, 0.05f );
        const float JitterZ = Draw( Random, -0.05f, 0.05f );
        const std::size_t Column = i % 4;
        const std::size_t Row = ( i / 4 ) % 4;
        const std::size_t Layer = i / 16;
        const float X = static_cast<float>( Column ) - 1.5f;
        const float Y = static_cast<float>( Row ) - 1.5f;
        const float Z = static_cast<float>( Layer ) - 1.0f;
        const CVector3f InDrum( 1.1f * X + JitterX, 1.1f * Y + JitterY, 1.1f * Z + JitterZ );
        Die.Position = DrumToWorld.CalcTransformedPoint( InDrum );

        const float AxisX = Draw( Random, -1.0f, 1.0f );
        const float AxisY = Draw( Random, -1.0f, 1.0f );
        const float AxisZ = Draw( Random, -1.0f, 1.0f );
        const float Angle = Draw( Random, 0.0f, tesk::TwoPi );
        Die.Orientation = RotationAbout( CVector3f( AxisX, AxisY, AxisZ ).CalcNormalized(), Angle );

        const float SpeedX = Draw( Random, -1.0f, 1.0f );
        const float SpeedY = Draw( Random, -1.0f, 1.0f );
        const float SpeedZ = Draw( Random, -1.0f, 1.0f );
        Die.Velocity = CVector3f( SpeedX, SpeedY, SpeedZ );
        Die.AngularVelocity = CVector3f( 0.0f, 0.0f, 0.0f );
    }
    World.GustPosition = Random.Position;
    return World;
}

// The velocity of a die's material at a point in the world.
CVector3f VelocityAt( const CDie& Die, const CVector3f& Point )
{
    return Die.Velocity + Cross( Die.AngularVelocity, Point - Die.Position );
}

void ApplyForce( CWorld& World, std::size_t Index, const CVector3f& Force, const CVector3f& Point )
{
    World.Force[Index] += Force;
    World.Torque[Index] += Cross( Point - World.Dice[Index].Position, Force );
}

// The force of a contact along Normal (unit, pushing the first body away from the second) for
// a penetration Depth, a relative velocity and the mass the contact acts on: a spring and damper
// along the normal that never pulls, and friction against the sliding, at most FrictionLimit
// times the push.
CVector3f ContactForce( const CVector3f& Normal, float Depth, const CVector3f& RelativeVelocity, float Mass )
{
    const float NormalSpeed = Dot( RelativeVelocity, Normal );
    const float Push = Mass * ( ContactStiffness * Depth - ContactDamping * NormalSpeed );
    if ( !( Push > 0.0f ) )
    {
        return CVector3f( 0.0f, 0.0f, 0.0f );
    }
    const CVector3f Sliding = RelativeVelocity - Normal * NormalSpeed;
    const float SlidingSpeed = Sliding.CalcLength();
    float Friction = Mass * FrictionRate;
    if ( Friction * SlidingSpeed > FrictionLimit * Push )
    {
        Friction = FrictionLimit * Push / SlidingSpeed;
    }
    return Normal * Push - Sliding * Friction;
}

// The drum's wall and end caps against each die's corners. The corners are tested in the drum's
// own frame, where the wall is a fixed cylinder: one batch product takes every die into that
// frame, and one batch transform per die takes its corners there.
void CollideWithDrum( CWorld& World, const CMatrix4f& DrumToWorld )
{
    const CMatrix4f WorldToDrum = CalcInverse( DrumToWorld );
    tesk::Multiply( WorldToDrum, World.DieToWorld.data(), World.DieInDrum.data(), DieCount );
    const CVector3f DrumSpin = DrumToWorld.CalcTransformedDirection( CVector3f( 0.0f, 0.0f, DrumSpeed ) );
    for ( std::size_t i = 0; i < DieCount; ++i )
    {
        CVector4f Corners[8];
        tesk::Transform( World.DieInDrum[i], UnitCorners, Corners, 8 );
        for ( const CVector4f& Corner : Corners )
        {
            const CVector3f InDrum = Corner.xyz;
            const float Radial = std::sqrt( InDrum.x * InDrum.x + InDrum.y * InDrum.y );
            CVector3f NormalInDrum( 0.0f, 0.0f, 0.0f );
            float Depth = 0.0f;
            if ( Radial > DrumRadius )
            {
                NormalInDrum = CVector3f( -InDrum.x / Radial, -InDrum.y / Radial, 0.0f );
                Depth = Radial - DrumRadius;
            }
            else if ( InDrum.z > DrumHalfLength )
            {
                NormalInDrum = CVector3f( 0.0f, 0.0f, -1.0f );
                Depth = InDrum.z - DrumHalfLength;
            }
            else if ( InDrum.z < -DrumHalfLength )
            {
                NormalInDrum = CVector3f( 0.0f, 0.0f, 1.0f );
                Depth = -DrumHalfLength - InDrum.z;
            }
            else
            {
                continue;
            }
            const CVector3f Point = DrumToWorld.CalcTransformedPoint( InDrum );
            const CVector3f Normal = DrumToWorld.CalcTransformedDirection( NormalInDrum );
            // The wall moves with the drum: friction drags the dice along.
            const CVector3f Relative = VelocityAt( World.Dice[i], Point ) - Cross( DrumSpin, Point - DrumCentre );
            ApplyForce( World, i, ContactForce( Normal, Depth, Relative, World.Dice[i].Mass ), Point );
        }
    }
}

// Die Ball, taken as the largest ball inside it, against die Box: the ball's centre in the box's
// own frame (the inverse transform), where the box is the unit cube and its nearest point is a
// clamp, then that point back in the world.
void CollideBallWithBox( CWorld& World, std::size_t Ball, std::size_t Box )
{
    const CDie& BallDie = World.Dice[Ball];
    const CDie& BoxDie = World.Dice[Box];
    const CVector3f Local = World.WorldToDie[Box].CalcTransformedPoint( BallDie.Position );
    const CVector3f Nearest( Clamp( Local.x, -1.0f, 1.0f ), Clamp( Local.y, -1.0f, 1.0f ),
                             Clamp( Local.z, -1.0f, 1.0f ) );
    const CVector3f Point = World.DieToWorld[Box].CalcTransformedPoint( Nearest );
    const float Radius = Smallest( BallDie.HalfExtents );
    const CVector3f Offset = BallDie.Position - Point;
    const float Distance = Offset.CalcLength();
    // A centre inside the other box gives no direction: the test the other way round pushes.
    if ( !( Distance < Radius ) || Distance == 0.0f )
    {
        return;
    }
    const CVector3f Normal = Offset / Distance;
    const CVector3f Relative = VelocityAt( BallDie, Point ) - VelocityAt( BoxDie, Point );
    const float ReducedMass = BallDie.Mass * BoxDie.Mass / ( BallDie.Mass + BoxDie.Mass );
    const CVector3f Force = ContactForce( Normal, Radius - Distance, Relative, ReducedMass );
    ApplyForce( World, Ball, Force, Point );
    ApplyForce( World, Box, -Force, Point );
}

void CollideDice( CWorld& World )
{
    // Every pair whose bounding balls overlap, tested both ways.
    tesk::Invert( World.DieToWorld.data(), World.WorldToDie.data(), DieCount );
    for ( std::size_t i = 0; i < DieCount; ++i )
    {
        for ( std::size_t j = i + 1; j < DieCount; ++j )
        {
            const float Reach = World.Dice[i].BoundingRadius + World.Dice[j].BoundingRadius;
            if ( ( World.Dice[i].Position - World.Dice[j].Position ).CalcLengthSquared() < Reach * Reach )
            {
                CollideBallWithBox( World, i, j );
                CollideBallWithBox( World, j, i );
            }
        }
    }
}

// Every 200 steps a gust lifts one die: the sampler carries on from the world's position, so a
// client that joins from a saved state draws the same gusts.
void Gust( CWorld& World, int Step )
{
    if ( Step % 200 != 0 )
    {
        return;
    }
    CRandom Random( World.GustPosition, 2027 );
    const float Pick = Random.NextFloat();
    const float KickX = Draw( Random, -2.0f, 2.0f );
    const float KickY = Draw( Random, 2.0f, 6.0f );
    const float KickZ = Draw( Random, -1.0f, 1.0f );
    World.GustPosition = Random.Position;
    const auto Index = static_cast<std::size_t>( Pick * static_cast<float>( DieCount - 1 ) );
    World.Dice[Index].Velocity += CVector3f( KickX, KickY, KickZ );
}

void Integrate( CWorld& World )
{
    for ( std::size_t i = 0; i < DieCount; ++i )
    {
        CDie& Die = World.Dice[i];
        // Semi-implicit Euler: the new velocity moves the die.
        Die.Velocity = ( Die.Velocity + ( Gravity + World.Force[i] / Die.Mass ) * TimeStep ) * LinearDrag;
        Die.Position += Die.Velocity * TimeStep;
        // The torque into the die's axes, where its inertia is diagonal, and the acceleration back.
        const CVector3f LocalTorque = Die.Orientation.CalcInverse().CalcRotatedVector( World.Torque[i] );
        const CVector3f Acceleration =
            Die.Orientation.CalcRotatedVector( MultiplyPerComponent( LocalTorque, Die.InverseInertia ) );
        Die.AngularVelocity = ( Die.AngularVelocity + Acceleration * TimeStep ) * AngularDrag;
        // dq/dt = (w, 0) q / 2, then back to unit length.
        const CQuaternion Spin =
            CQuaternion( Die.AngularVelocity.x, Die.AngularVelocity.y, Die.AngularVelocity.z, 0.0f ) * Die.Orientation;
        Die.Orientation = CQuaternion( Die.Orientation.vec4 + Spin.vec4 * ( 0.5f * TimeStep ) ).CalcNormalized();
    }
}

void StepWorld( CWorld& World, int Step )
{
    // Rounding to nearest and denormals kept, whatever the rest of the process set.
    const tesk::CStrictFloatScope Strict;

    Gust( World, Step );
    World.DrumAngle += DrumSpeed * TimeStep;
    if ( World.DrumAngle > tesk::TwoPi )
    {
        World.DrumAngle -= tesk::TwoPi;
    }
    const CMatrix4f DrumToWorld = CalcDrumToWorld( World.DrumAngle );
    for ( std::size_t i = 0; i < DieCount; ++i )
    {
        const CDie& Die = World.Dice[i];
        World.DieToWorld[i] = CMatrix4f::BuildTransform( Die.Position, Die.Orientation, Die.HalfExtents );
        World.Force[i] = CVector3f( 0.0f, 0.0f, 0.0f );
        World.Torque[i] = CVector3f( 0.0f, 0.0f, 0.0f );
    }
    CollideWithDrum( World, DrumToWorld );
    CollideDice( World );
    Integrate( World );
}

// FNV-1a over the bits of the state, every NaN counted as one (which NaN an operation makes is
// the architecture's choice), byte by byte from the lowest so that the byte order plays no part.
class CStateHash
{
public:
    void Add( float Value )
    {
        std::uint32_t Bits = 0x7fc00000u;
        if ( !std::isnan( Value ) )
        {
            std::memcpy( &Bits, &Value, sizeof( Bits ) );
        }
        Add( Bits );
    }
    void Add( std::uint32_t Bits )
    {
        for ( int Byte = 0; Byte < 4; ++Byte )
        {
            m_Hash = ( m_Hash ^ ( ( Bits >> ( 8 * Byte ) ) & 0xffu ) ) * 0x100000001b3u;
        }
    }
    void Add( const CVector3f& V )
    {
        Add( V.x );
        Add( V.y );
        Add( V.z );
    }
    std::uint64_t Get() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 0xcbf29ce484222325u;
};

std::uint64_t HashState( const CWorld& World )
{
    CStateHash Hash;
    for ( const CDie& Die : World.Dice )
    {
        Hash.Add( Die.Position );
        Hash.Add( Die.Velocity );
        Hash.Add( Die.Orientation.vec4.xyz );
        Hash.Add( Die.Orientation.vec4.w );
        Hash.Add( Die.AngularVelocity );
    }
    Hash.Add( World.DrumAngle );
    Hash.Add( World.GustPosition );
    return Hash.Get();
}

float FlipLowestBit( float Value )
{
    std::uint32_t Bits;
    std::memcpy( &Bits, &Value, sizeof( Bits ) );
    Bits ^= 1u;
    std::memcpy( &Value, &Bits, sizeof( Bits ) );
    return Value;
}

int Usage( const char* Problem )
{
    std::fprintf( stderr, "lockstep: %s\nusage: lockstep [--flip-bit STEP]   (STEP from 0 to %d)\n", Problem,
                  StepCount - 1 );
    return 2;
}

} // namespace

int main( int ArgumentCount, char** Arguments )
{
    int FlipStep = -1;
    for ( int a = 1; a < ArgumentCount; ++a )
    {
        const std::string Argument = Arguments[a];
        if ( Argument != "--flip-bit" )
        {
            return Usage( ( "unknown argument '" + Argument + "'" ).c_str() );
        }
        if ( a + 1 == ArgumentCount )
        {
            return Usage( "--flip-bit needs a step number" );
        }
        const char* Text = Arguments[++a];
        char* End = nullptr;
        const long Step = std::strtol( Text, &End, 10 );
        if ( End == Text || *End != '\0' || Step < 0 || Step >= StepCount )
        {
            return Usage( ( "--flip-bit takes a step number from 0 to " + std::to_string( StepCount - 1 ) + ", not '" +
                            Text + "'" )
                              .c_str() );
        }
        FlipStep = static_cast<int>( Step );
    }

    CWorld World = CreateWorld();
    for ( int Step = 0; Step < StepCount; ++Step )
    {
        if ( Step == FlipStep )
        {
            World.Dice[0].Position.x = FlipLowestBit( World.Dice[0].Position.x );
            std::printf( "flipped the lowest bit of die 0's x before step %d\n", Step );
        }
        StepWorld( World, Step );
    }
    std::printf( "%d dice, %d steps: state hash %016" PRIx64 "\n", static_cast<int>( DieCount ), StepCount,
                 HashState( World ) );
    return 0;
}
