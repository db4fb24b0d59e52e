// Times each hot operation of the math next to glm and Eigen, in one run.
//
// Benchmark names are "<operation>/<form>/<library>". Two forms:
//   throughput  1024 independent operands in arrays, one result per element;
//   latency     a chain in which each result is the next operand.
// The counter ns_per_op is the time of one operation. Our out-of-line operations (the 4x4
// product, scalar product, determinant, inverse and AlmostEqual) are measured through their
// call, as users call them; everything else is inlined, ours and the peers' alike.
#include "tesk_core/Batch.h"
#include "tesk_core/Matrix3f.h"
#include "tesk_core/Matrix4f.h"
#include "tesk_core/Quaternion.h"
#include "tesk_core/Random.h"
#include "tesk_core/Vector.h"
#include "tesk_core/impl/Avx.h"

#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <glm/ext/matrix_relational.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/random.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

// Operand and result arrays hold N elements, and InPlace walks indices 0 to N - 1, so this one
// number sets the array sizes, the loop bounds and the divisor of ns_per_op together. An array of
// 4x4 matrices takes 1024 * 64 bytes = 64 KiB, an array of floats 4 KiB.
constexpr int N = 1024;

// Hides a value from the optimiser (benchmark::DoNotOptimize on small values was seen to drop
// their initialisation with g++ 12 and benchmark 1.7.1).
template <typename T>
inline void Opaque( T& Value )
{
    // The empty assembly emits no instruction, but "+m" tells the compiler that Value is read and
    // rewritten in memory here. It must therefore store a finished Value before this point and may
    // assume nothing about its content after it. The "memory" clobber extends that to other memory
    // that the assembly could reach.
    asm volatile( "" : "+m"( Value ) : : "memory" );
}

// Arrays placed at different offsets modulo 4 KiB: arrays allocated back to back can alias
// in the cache's address bits and add noise of +-30% to throughput loops. Each block starts on
// a 4 KiB boundary, so that the offsets do not depend on what the heap held before (which
// differs between the builds of one program).
template <typename T>
T* NewArray( int Count )
{
    // A static local of a function template exists once per T, so the arrays of each type count
    // their own slots and the first array of each type gets slot 0.
    static int Slot = 0;
    // Slots 0 to 6 give offsets 64, 640, 1216, 1792, 2368, 2944 and 3520; slot 7 wraps to 64
    // again. The step of 576 is 9 * 64, so each array still starts on a 64-byte boundary, which
    // covers the alignment that vector loads and Eigen's fixed-size types ask for.
    const std::size_t Offset = static_cast<std::size_t>( ( Slot++ % 7 ) * 576 + 64 );
    // The size is rounded up to a whole number of 4 KiB pages, because aligned_alloc expects a
    // multiple of the alignment. For 1024 matrices of 64 bytes in slot 0: 65536 + 64 = 65600,
    // divided by 4096 gives 16, plus 1 gives 17 pages or 69632 bytes. A sum that is already a
    // multiple gets one page more than it needs.
    void* Block = std::aligned_alloc( 4096, ( ( sizeof( T ) * Count + Offset ) / 4096 + 1 ) * 4096 );
    if ( Block == nullptr )
    {
        // The callers use the returned pointer without a test, so a failed allocation ends the
        // program here.
        std::abort();
    }
    T* Array = reinterpret_cast<T*>( static_cast<unsigned char*>( Block ) + Offset );
    for ( int i = 0; i < Count; ++i )
    {
        // The block is raw memory, so each element is constructed in place before anyone assigns
        // to it. T() sets float and bool elements to zero; for class types the content is whatever
        // their default constructor leaves.
        new ( Array + i ) T();
    }
    // The pointer lies Offset bytes inside its block, so it must not be passed to free(). The
    // arrays are kept until the program ends: the registered benchmark bodies hold plain pointers
    // to them and run long after the function that allocated them has returned.
    return Array;
}

// One set of operands, converted into each library's types bit for bit (all three store
// matrices column by column and quaternions as x, y, z, w).
template <typename To, typename From>
To Convert( const From& Value )
{
    // This compares sizes and nothing more: 64 bytes for a 4x4 matrix, 36 for a 3x3, 16 for a
    // quaternion or vec4, 12 for a vec3. A type of equal size with another order of components
    // would compile and give the libraries different operands, so check the order when adding a
    // pair.
    static_assert( sizeof( To ) == sizeof( From ), "same layout" );
    To Result;
    // Copying bytes avoids reading one library's object through a pointer to another library's
    // type, which the aliasing rules forbid. The casts to void* keep the compiler from warning
    // about a raw copy into a class with constructors of its own.
    std::memcpy( static_cast<void*>( &Result ), static_cast<const void*>( &Value ), sizeof( To ) );
    return Result;
}

// Pointers to the shared input arrays, N elements each. Copying the struct copies the pointers,
// not the data, so the benchmark closures that capture it by value all read the same operands. The
// benchmarks treat these arrays as read-only and store into result arrays of their own; a row that
// wrote here would change the input of the rows after it.
struct SOperands
{
    // Transforms scaled by 1.5, 0.75 and 2.0 along the axes, so the determinant is about 1.5 *
    // 0.75 * 2.0 = 2.25. That is far from zero, and the inverse rows work on well-invertible
    // input.
    CMatrix4f* A4;
    CMatrix4f* B4;
    CMatrix4f* Near4; // within the tolerance of A4, element by element
    // Pure rotations, as is B3: the inverse exists for each, and long chains of products keep
    // their entries near [-1, 1].
    CMatrix3f* A3;
    CMatrix3f* B3;
    // Points with w = 1, so the translation of a transform takes part in the product.
    CVector4f* V4;
    CVector3f* V3;
    CVector3f* W3;
    CQuaternion* Q;
    CQuaternion* P;
    // Values in [0, 1], used as a scale factor, as an interpolation factor and, multiplied up, as
    // an angle.
    float* S;
};

// Fills one set of operands from a single random engine. Every draw advances that engine, so
// adding, removing or moving a draw changes the values of everything drawn after it, and times
// from before and after such a change are no longer taken on the same input.
SOperands MakeOperands()
{
    // The fixed seed makes the operands of one build the same in every run. Another compiler may
    // still produce other values, since the distribution's algorithm and the order in which
    // constructor arguments are evaluated are left to the implementation.
    std::mt19937 Engine( 12345 );
    std::uniform_real_distribution<float> Unit( -1.0f, 1.0f );
    SOperands O;
    O.A4 = NewArray<CMatrix4f>( N );
    O.B4 = NewArray<CMatrix4f>( N );
    O.Near4 = NewArray<CMatrix4f>( N );
    O.A3 = NewArray<CMatrix3f>( N );
    O.B3 = NewArray<CMatrix3f>( N );
    O.V4 = NewArray<CVector4f>( N );
    O.V3 = NewArray<CVector3f>( N );
    O.W3 = NewArray<CVector3f>( N );
    O.Q = NewArray<CQuaternion>( N );
    O.P = NewArray<CQuaternion>( N );
    O.S = NewArray<float>( N );
    // Four draws scaled to unit length make a rotation quaternion. The spread over all rotations
    // is not even, but the operands need just varied unit quaternions.
    auto Rotation = [&]()
    { return CQuaternion( Unit( Engine ), Unit( Engine ), Unit( Engine ), Unit( Engine ) ).CalcNormalized(); };
    auto Vector = [&]() { return CVector3f( Unit( Engine ), Unit( Engine ), Unit( Engine ) ); };
    for ( int i = 0; i < N; ++i )
    {
        // Transforms as the engine builds them: rotation, scale, translation.
        const CMatrix4f R( Rotation().CalcRotationMatrix() );
        O.A4[i] = CMatrix4f::BuildTransform( Vector() * 10.0f, R, CVector3f( 1.5f, 0.75f, 2.0f ) );
        O.B4[i] = CMatrix4f::BuildTransform( Vector() * 10.0f, CMatrix4f( Rotation().CalcRotationMatrix() ), 1.25f );
        O.Near4[i] = O.A4[i];
        for ( float& Element : O.Near4[i].m )
        {
            // The shift is at most 0.5e-5, half the tolerance of 1e-5. Rounding adds little: the
            // largest elements are translations below about 10, where neighbouring floats lie some
            // 1e-6 apart. Every pair therefore compares as almost equal, and a comparison that
            // stops at the first difference has to look at all 16 elements.
            Element += Unit( Engine ) * 0.5e-5f;
        }
        O.A3[i] = Rotation().CalcRotationMatrix();
        O.B3[i] = Rotation().CalcRotationMatrix();
        O.V4[i] = CVector4f( Vector(), 1.0f );
        O.V3[i] = Vector();
        O.W3[i] = Vector();
        O.Q[i] = Rotation();
        O.P[i] = Rotation();
        // The product of two draws lies in [-1, 1], so the result lies in [0, 1]. Draws of 0.5 and
        // -0.4 give 0.5 + 0.5 * -0.2 = 0.4. The interpolation rows rely on this range.
        O.S[i] = 0.5f + 0.5f * Unit( Engine ) * Unit( Engine );
    }
    return O;
}

// The operands are built on the first call, which comes from RegisterMatrix4 during registration,
// and later calls return the same object. The random draws therefore never fall inside a timed
// loop, and each group of benchmarks sees identical input.
const SOperands& Operands()
{
    static const SOperands O = MakeOperands();
    return O;
}

// Makes a second array with the same bits in a peer's type. Values must point to N elements, as no
// count is passed. The conversion runs at registration, so its cost is in no measurement, and the
// copy gets its own placement from NewArray.
template <typename To, typename From>
To* ConvertArray( const From* Values )
{
    To* Result = NewArray<To>( N );
    for ( int i = 0; i < N; ++i )
    {
        Result[i] = Convert<To>( Values[i] );
    }
    return Result;
}

// Copies component by component instead of converting an array beforehand. The build_transform
// rows and the latency row of vec3_lerp call it inside the timed step, so it has to stay small
// enough to inline to plain loads.
glm::vec3 ToGlm( const CVector3f& V )
{
    return glm::vec3( V.x, V.y, V.z );
}

// The counterpart of ToGlm for Eigen, used inside timed steps in the same rows.
Eigen::Vector3f ToEigen( const CVector3f& V )
{
    return Eigen::Vector3f( V.x, V.y, V.z );
}

// OperationsPerIteration must equal the number of operations in one pass of the timed loop, or
// ns_per_op is off by that ratio. Example: 1000 iterations of 1024 operations in 2.048 ms give
// 1000 * 1024e-9 / 0.002048 = 0.5, which inverted is 2 ns per operation.
void SetTimePerOperation( benchmark::State& State, int OperationsPerIteration )
{
    // The inverted rate of "one nanosecond per operation" gives nanoseconds per operation.
    State.counters["ns_per_op"] = benchmark::Counter(
        OperationsPerIteration * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert );
}

// Write( i ) for every element of the arrays, once per iteration; Write stores its result
// itself (for Eigen's noalias() products, which write into place).
template <typename Writer>
void InPlace( benchmark::State& State, Writer Write )
{
    // The library chooses the number of iterations and times from the first pass to the end of
    // this loop, so work done before it, such as conversions in the benchmark bodies, is not
    // counted.
    for ( auto _ : State )
    {
        for ( int i = 0; i < N; ++i )
        {
            // Write is a template parameter and not a std::function, so the compiler can inline
            // the operation into the loop. An indirect call here would be added to each element
            // and hide the cost of the small operations.
            Write( i );
        }
        // The compiler must assume that the results are read here and the operands changed.
        // Without this it could drop the stores of all passes but the last, or compute the
        // unchanging operands' results once for all passes.
        benchmark::ClobberMemory();
    }
    SetTimePerOperation( State, N );
}

// out[i] = Op( i ) over the arrays, once per iteration.
template <typename Out, typename Op>
void Throughput( benchmark::State& State, Out* Results, Op Operation )
{
    // The result comes back by value and is then assigned to its slot. Types whose operations
    // return expressions, as many of Eigen's do, use InPlace directly so that they can be
    // evaluated into the destination.
    InPlace( State, [&]( int i ) { Results[i] = Operation( i ); } );
    // Handing over the pointer marks the result array as used beyond the loop.
    benchmark::DoNotOptimize( Results );
}

// Value = Step( Value ), sixteen times per iteration. The chain runs in a local whose address
// is never taken, as a game's own chain of locals would: the hidden Value lives in memory, and a
// chain through it would add a store and a reload (with its store forwarding) to every step,
// more for a result stored whole and read in part than for one stored component by component.
template <typename T, typename Step>
void Latency( benchmark::State& State, T Value, Step Advance )
{
    // Hiding the start value keeps the compiler from working out part of the chain at compile time
    // from known operands.
    Opaque( Value );
    T Chain = Value;
    for ( auto _ : State )
    {
        // Sixteen steps spread the cost of the benchmark's own loop over many operations. The
        // chain is not restarted between iterations, so it may run for millions of steps: a step
        // must keep its values away from overflow and denormals however often it is repeated.
        for ( int k = 0; k < 16; ++k )
        {
            // Each call needs the result of the one before, so the processor cannot overlap whole
            // operations as it does in the throughput form. The time per step is then the delay
            // from operand to result.
            Chain = Advance( Chain );
        }
    }
    // Storing the last result and hiding it makes the whole chain needed. Without this the
    // compiler could remove the loop's work, because nobody would read Chain.
    Value = Chain;
    Opaque( Value );
    SetTimePerOperation( State, 16 );
}

// Value = Step( Constant, Value ), sixteen times per iteration; the constant operand is hidden
// from the optimiser so that nothing of it is computed ahead of the chain.
template <typename K, typename T, typename Step>
void LatencyWith( benchmark::State& State, K Constant, T Value, Step Advance )
{
    // Opaque takes the address of this function's own copy, so the caller's constant stays as it
    // was.
    Opaque( Constant );
    // The lambda refers to Constant and Advance by reference, which holds because Latency finishes
    // before this function returns. Advance receives the constant first and the running value
    // second; every step passed in has to follow that order.
    Latency( State, Value, [&]( const T& V ) { return Advance( Constant, V ); } );
}

// Joins the three parts into a name such as "mat4_mul/latency/glm". The parts are what a filter on
// the command line matches, so rows meant to be compared must share the first two exactly.
void Register( const std::string& Operation, const std::string& Form, const std::string& Library,
               const std::function<void( benchmark::State& )>& Body )
{
    // The closure keeps a copy of Body, since the benchmark runs from main after this call and its
    // arguments are gone. The std::function costs one indirect call per run of a benchmark, not
    // one per iteration, and that call lies outside the timed loop.
    benchmark::RegisterBenchmark( ( Operation + "/" + Form + "/" + Library ).c_str(),
                                  [Body]( benchmark::State& State ) { Body( State ); } );
}

using GMat4 = glm::mat4;
using GMat3 = glm::mat3;
using EMat4 = Eigen::Matrix4f;
using EMat3 = Eigen::Matrix3f;

// 1e-5 as a float (0x3727C5AC), for the peers' comparisons and inverse checks.
constexpr float Tolerance = tesk::AlmostEqualTolerance;

// Converts the operands, allocates the results and registers the rows for 4x4 matrices. The
// lambdas capture by value: they run after this function has returned, so a captured reference to
// one of its locals would dangle.
void RegisterMatrix4()
{
    // O is a reference, but [=] copies the object it refers to, so each closure carries its own
    // SOperands with the same pointers.
    const SOperands& O = Operands();
    GMat4* GA = ConvertArray<GMat4>( O.A4 );
    GMat4* GB = ConvertArray<GMat4>( O.B4 );
    GMat4* GNear = ConvertArray<GMat4>( O.Near4 );
    EMat4* EA = ConvertArray<EMat4>( O.A4 );
    EMat4* EB = ConvertArray<EMat4>( O.B4 );
    EMat4* ENear = ConvertArray<EMat4>( O.Near4 );
    glm::vec4* GV = ConvertArray<glm::vec4>( O.V4 );
    Eigen::Vector4f* EV = ConvertArray<Eigen::Vector4f>( O.V4 );
    // The result arrays are shared by the rows of this function: products, scaled matrices,
    // transposes and inverses all go to Out, GOut and EOut. No row reads what another has left
    // there, so rows may be filtered or reordered freely.
    CMatrix4f* Out = NewArray<CMatrix4f>( N );
    GMat4* GOut = NewArray<GMat4>( N );
    EMat4* EOut = NewArray<EMat4>( N );
    CVector4f* OutV = NewArray<CVector4f>( N );
    glm::vec4* GOutV = NewArray<glm::vec4>( N );
    Eigen::Vector4f* EOutV = NewArray<Eigen::Vector4f>( N );
    float* OutF = NewArray<float>( N );
    bool* OutB = NewArray<bool>( N );
    glm::vec3* GP = ConvertArray<glm::vec3>( O.V3 );
    Eigen::Vector3f* EP = ConvertArray<Eigen::Vector3f>( O.V3 );
    Eigen::Affine3f* EAffine = ConvertArray<Eigen::Affine3f>( O.A4 );
    CVector3f* OutP = NewArray<CVector3f>( N );
    glm::vec3* GOutP = NewArray<glm::vec3>( N );
    Eigen::Vector3f* EOutP = NewArray<Eigen::Vector3f>( N );
    const float* S = O.S;

    // Products.
    Register( "mat4_mul", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, Out, [=]( int i ) { return O.A4[i] * O.B4[i]; } ); } );
    // glm's operators return finished values, so its product goes through Throughput just like
    // ours.
    Register( "mat4_mul", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, GOut, [=]( int i ) { return GA[i] * GB[i]; } ); } );
    // Without noalias() Eigen evaluates a matrix product into a temporary and then copies it, in
    // case the destination is one of the factors. Here the arrays are distinct, so writing
    // straight into EOut is correct.
    Register( "mat4_mul", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i].noalias() = EA[i] * EB[i]; } ); } );
    // Into a fresh local that the loop then hands on: the result need not go through memory
    // that the operands might share.
    Register( "mat4_mul", "local", "tesk",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               CMatrix4f R = O.A4[i] * O.B4[i];
                               // R is otherwise unused, so this is what forces the full product to
                               // be computed and stored for each element. The row's time includes
                               // writing the 16 floats of R to the stack.
                               Opaque( R );
                           } );
              } );
    Register( "mat4_mul", "local", "glm",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               GMat4 R = GA[i] * GB[i];
                               Opaque( R );
                           } );
              } );
    Register( "mat4_mul", "local", "eigen",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               // R is declared first and assigned through noalias(), so that
                               // Eigen's local form, like its array form, is written without a
                               // temporary.
                               EMat4 R;
                               R.noalias() = EA[i] * EB[i];
                               Opaque( R );
                           } );
              } );
    // A product used at once: (A * B) * v.
    Register( "mat4_mul", "then-vector", "tesk",
              [=]( benchmark::State& St )
              { InPlace( St, [=]( int i ) { OutV[i] = ( O.A4[i] * O.B4[i] ) * O.V4[i]; } ); } );
    Register( "mat4_mul", "then-vector", "glm",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { GOutV[i] = ( GA[i] * GB[i] ) * GV[i]; } ); } );
    // The parentheses ask for the full matrix product first. Written as A * ( B * v ) it would be
    // two matrix-vector products, 32 multiplications in place of 64 + 16, and no longer the same
    // task as in the other rows.
    Register( "mat4_mul", "then-vector", "eigen",
              [=]( benchmark::State& St )
              { InPlace( St, [=]( int i ) { EOutV[i].noalias() = ( EA[i] * EB[i] ) * EV[i]; } ); } );
    // A rotation as the constant factor (fourth row and column (0, 0, 0, 1)): the chain's values
    // stay bounded and normal; a factor whose m[15] is below 1 would decay row 3 into denormals.
    const CMatrix4f Rotation( O.A3[0] );
    Register( "mat4_mul", "latency", "tesk",
              [=]( benchmark::State& St ) {
                  // The running matrix is the left factor and the rotation the right one. The
                  // rotation's last column is (0, 0, 0, 1), so the translation column of M passes
                  // through unchanged while the first three columns are mixed with their lengths'
                  // overall size kept.
                  LatencyWith<CMatrix4f>( St, Rotation, O.A4[0],
                                          []( const CMatrix4f& K, const CMatrix4f& M ) { return M * K; } );
              } );
    Register( "mat4_mul", "latency", "glm",
              [=]( benchmark::State& St )
              {
                  // The conversion of the constant happens once per run, before LatencyWith
                  // reaches its timed loop.
                  LatencyWith<GMat4>( St, Convert<GMat4>( Rotation ), GA[0],
                                      []( const GMat4& K, const GMat4& M ) { return M * K; } );
              } );
    Register( "mat4_mul", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  // The stated return type makes the step produce a finished matrix. With a
                  // deduced type the lambda would return Eigen's product expression, which refers
                  // to its operands and is evaluated later.
                  LatencyWith<EMat4>( St, Convert<EMat4>( Rotation ), EA[0],
                                      []( const EMat4& K, const EMat4& M ) -> EMat4 { return M * K; } );
              } );

    // The full product with a four-component vector: the w of V4 is a stored operand here, whereas
    // the point rows below supply it as the constant 1.
    Register( "mat4_vec", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, OutV, [=]( int i ) { return O.A4[i] * O.V4[i]; } ); } );
    Register( "mat4_vec", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, GOutV, [=]( int i ) { return GA[i] * GV[i]; } ); } );
    Register( "mat4_vec", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOutV[i].noalias() = EA[i] * EV[i]; } ); } );
    Register( "mat4_vec", "latency", "tesk",
              [=]( benchmark::State& St )
              {
                  // The constant is built from a 3x3 rotation, so each step keeps the length of x,
                  // y, z, apart from rounding, and leaves w at 1. The chain can run for any number
                  // of steps.
                  LatencyWith<CMatrix4f>( St, CMatrix4f( O.A3[0] ), O.V4[0],
                                          []( const CMatrix4f& K, const CVector4f& V ) { return K * V; } );
              } );
    Register( "mat4_vec", "latency", "glm",
              [=]( benchmark::State& St )
              {
                  LatencyWith<GMat4>( St, Convert<GMat4>( CMatrix4f( O.A3[0] ) ), GV[0],
                                      []( const GMat4& K, const glm::vec4& V ) { return K * V; } );
              } );
    Register( "mat4_vec", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  // The explicit vector return type evaluates the product inside the step, as in
                  // the matrix chain.
                  LatencyWith<EMat4>( St, Convert<EMat4>( CMatrix4f( O.A3[0] ) ), EV[0],
                                      []( const EMat4& K, const Eigen::Vector4f& V ) -> Eigen::Vector4f
                                      { return K * V; } );
              } );

    // A point through a transform (w = 1, no divide): glm's product with ( P, 1 ) cut to its
    // x, y, z, and Eigen's affine transform (the same 16 floats as an Affine3f), as their users
    // write it.
    Register( "mat4_transform_point", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutP, [=]( int i ) { return O.A4[i].CalcTransformedPoint( O.V3[i] ); } ); } );
    // The w of 1 is a literal and the fourth result is discarded, so the compiler may leave out
    // the work for both once glm is inlined.
    Register( "mat4_transform_point", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOutP, [=]( int i ) { return glm::vec3( GA[i] * glm::vec4( GP[i], 1.0f ) ); } ); } );
    Register( "mat4_transform_point", "throughput", "eigen",
              [=]( benchmark::State& St )
              { InPlace( St, [=]( int i ) { EOutP[i].noalias() = EAffine[i] * EP[i]; } ); } );
    // A rotation and a translation as the constant transform: the chain's points stay bounded.
    const CMatrix4f Rigid = CMatrix4f::BuildTransform( O.W3[0], CMatrix4f( O.A3[0] ), 1.0f );
    Register( "mat4_transform_point", "latency", "tesk",
              [=]( benchmark::State& St )
              {
                  // The running value is a three-component point: each step waits for all of x, y
                  // and z of the one before, while the transform is the same throughout.
                  LatencyWith<CMatrix4f>( St, Rigid, O.V3[0],
                                          []( const CMatrix4f& K, const CVector3f& P )
                                          { return K.CalcTransformedPoint( P ); } );
              } );
    Register( "mat4_transform_point", "latency", "glm",
              [=]( benchmark::State& St )
              {
                  LatencyWith<GMat4>( St, Convert<GMat4>( Rigid ), GP[0],
                                      []( const GMat4& K, const glm::vec3& P )
                                      { return glm::vec3( K * glm::vec4( P, 1.0f ) ); } );
              } );
    Register( "mat4_transform_point", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  // Eigen::Affine3f is named as the type of the constant so that K * P is Eigen's
                  // transform of a point. A plain Matrix4f does not multiply a Vector3f.
                  LatencyWith<Eigen::Affine3f>(
                      St, Convert<Eigen::Affine3f>( Rigid ), EP[0],
                      []( const Eigen::Affine3f& K, const Eigen::Vector3f& P ) -> Eigen::Vector3f { return K * P; } );
              } );

    // One scalar per matrix, taken from S, so the factor has to be loaded and spread anew for each
    // element.
    Register( "mat4_scale", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, Out, [=]( int i ) { return O.A4[i] * S[i]; } ); } );
    Register( "mat4_scale", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, GOut, [=]( int i ) { return GA[i] * S[i]; } ); } );
    Register( "mat4_scale", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i] = EA[i] * S[i]; } ); } );

    Register( "mat4_transpose", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, Out, [=]( int i ) { return O.A4[i].CalcTranspose(); } ); } );
    Register( "mat4_transpose", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOut, [=]( int i ) { return glm::transpose( GA[i] ); } ); } );
    // Eigen evaluates a transpose lazily while it writes. That is correct because EA and EOut are
    // different arrays; transposing a matrix into itself this way would overwrite elements before
    // they are read.
    Register( "mat4_transpose", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i] = EA[i].transpose(); } ); } );

    // The three determinant rows share OutF, as each library returns a plain float.
    Register( "mat4_determinant", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutF, [=]( int i ) { return CalcDeterminant( O.A4[i] ); } ); } );
    Register( "mat4_determinant", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, OutF, [=]( int i ) { return glm::determinant( GA[i] ); } ); } );
    Register( "mat4_determinant", "throughput", "eigen",
              [=]( benchmark::State& St ) { Throughput( St, OutF, [=]( int i ) { return EA[i].determinant(); } ); } );

    Register( "mat4_inverse", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, Out, [=]( int i ) { return CalcInverse( O.A4[i] ); } ); } );
    // The peers write into place as their users would: Eigen's inverse() is an expression that
    // the assignment evaluates straight into its destination.
    Register( "mat4_inverse", "throughput", "glm",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { GOut[i] = glm::inverse( GA[i] ); } ); } );
    Register( "mat4_inverse", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i] = EA[i].inverse(); } ); } );
    // The local form keeps the result out of the arrays, so the compiler can see that the
    // destination does not overlap the operand. Compare it with the throughput rows above to see
    // what writing through memory costs.
    Register( "mat4_inverse", "local", "tesk",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               CMatrix4f R = CalcInverse( O.A4[i] );
                               Opaque( R );
                           } );
              } );
    Register( "mat4_inverse", "local", "glm",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               GMat4 R = glm::inverse( GA[i] );
                               Opaque( R );
                           } );
              } );
    Register( "mat4_inverse", "local", "eigen",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               EMat4 R = EA[i].inverse();
                               Opaque( R );
                           } );
              } );
    // Inverting an inverse leads back to the start, so the chain alternates between A4[0] and its
    // inverse up to rounding, with determinants of about 2.25 and 1 / 2.25 = 0.44. It needs an
    // invertible start value and stays bounded without a second operand.
    Register( "mat4_inverse", "latency", "tesk",
              [=]( benchmark::State& St )
              { Latency( St, O.A4[0], []( const CMatrix4f& M ) { return CalcInverse( M ); } ); } );
    Register( "mat4_inverse", "latency", "glm",
              [=]( benchmark::State& St )
              { Latency( St, GA[0], []( const GMat4& M ) { return glm::inverse( M ); } ); } );
    // inverse() returns an expression that refers to M; the return type evaluates it before the
    // step ends.
    Register( "mat4_inverse", "latency", "eigen",
              [=]( benchmark::State& St )
              { Latency( St, EA[0], []( const EMat4& M ) -> EMat4 { return M.inverse(); } ); } );

    // One call gives both outputs: the inverse goes to Out[i] and the verdict to OutB[i].
    Register( "mat4_inverse_check", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutB, [=]( int i ) { return CalcInverseWithCheck( O.A4[i], Out[i] ); } ); } );
    Register( "mat4_inverse_check", "throughput", "glm",
              [=]( benchmark::State& St )
              {
                  Throughput( St, OutB,
                              [=]( int i )
                              {
                                  // glm has no checked inverse, so the row tests the determinant
                                  // first, as a user would. glm::inverse derives the determinant
                                  // once more on its own, unless the compiler merges the two after
                                  // inlining.
                                  const float Determinant = glm::determinant( GA[i] );
                                  // The comparison is written as a negated "greater than" so that
                                  // a NaN determinant counts as not invertible: every comparison
                                  // with NaN is false, and the negation turns that into the early
                                  // return. Written as "<= Tolerance", NaN would pass.
                                  if ( !( std::fabs( Determinant ) > Tolerance ) )
                                  {
                                      // GOut[i] keeps its former content on this path. The
                                      // operands here have determinants near 2.25, so the timed
                                      // path is the successful one.
                                      return false;
                                  }
                                  GOut[i] = glm::inverse( GA[i] );
                                  return true;
                              } );
              } );
    Register( "mat4_inverse_check", "throughput", "eigen",
              [=]( benchmark::State& St )
              {
                  Throughput( St, OutB,
                              [=]( int i )
                              {
                                  // Left without a value because computeInverseWithCheck sets it:
                                  // true where the magnitude of the determinant exceeds the
                                  // threshold passed as the last argument.
                                  bool Invertible;
                                  EA[i].computeInverseWithCheck( EOut[i], Invertible, Tolerance );
                                  return Invertible;
                              } );
              } );

    Register( "mat4_almost_equal", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutB, [=]( int i ) { return AlmostEqual( O.A4[i], O.Near4[i] ); } ); } );
    Register( "mat4_almost_equal", "throughput", "glm",
              [=]( benchmark::State& St ) {
                  // equal gives one flag per column, each covering four elements, and all reduces
                  // the four flags to one bool.
                  Throughput( St, OutB, [=]( int i ) { return glm::all( glm::equal( GA[i], GNear[i], Tolerance ) ); } );
              } );
    Register( "mat4_almost_equal", "throughput", "eigen",
              [=]( benchmark::State& St ) {
                  // The comparison is one expression over 16 elements: difference, magnitude, test
                  // against the tolerance. array() is needed because Eigen compares element by
                  // element on arrays. As each pair is within the tolerance, the answer is true
                  // for all operands.
                  Throughput( St, OutB,
                              [=]( int i ) { return ( ( EA[i] - ENear[i] ).cwiseAbs().array() <= Tolerance ).all(); } );
              } );
}

// The batch forms against the peers' plain loops over the same arrays (glm inlined, Eigen
// writing into place), one call per iteration for ours.
void RegisterBatch()
{
    // This group converts and allocates its own arrays instead of sharing those of
    // RegisterMatrix4, so the two groups can be changed independently.
    const SOperands& O = Operands();
    GMat4* GA = ConvertArray<GMat4>( O.A4 );
    GMat4* GB = ConvertArray<GMat4>( O.B4 );
    EMat4* EA = ConvertArray<EMat4>( O.A4 );
    EMat4* EB = ConvertArray<EMat4>( O.B4 );
    glm::vec4* GV = ConvertArray<glm::vec4>( O.V4 );
    Eigen::Vector4f* EV = ConvertArray<Eigen::Vector4f>( O.V4 );
    CMatrix4f* Out = NewArray<CMatrix4f>( N );
    GMat4* GOut = NewArray<GMat4>( N );
    EMat4* EOut = NewArray<EMat4>( N );
    CVector4f* OutV = NewArray<CVector4f>( N );
    glm::vec4* GOutV = NewArray<glm::vec4>( N );
    Eigen::Vector4f* EOutV = NewArray<Eigen::Vector4f>( N );
    // One transform for all, as a parent applies to its children.
    const CMatrix4f M = O.A4[0];
    // GM and EM carry the same bits as M. The closures below capture them by value, so each
    // registered row has its own copy of the common matrix.
    const GMat4 GM = Convert<GMat4>( M );
    const EMat4 EM = Convert<EMat4>( M );
    // Batch is copied into closures that run after RegisterBatch has returned. Its [&] captures
    // nothing at present, since N and the functions it calls are at namespace scope. Using a local
    // of RegisterBatch inside it would leave a dangling reference by the time the benchmarks run.
    const auto Batch = [&]( benchmark::State& St, auto Call )
    {
        for ( auto _ : St )
        {
            // One call handles all N elements, so the call's fixed cost is divided by 1024 in
            // ns_per_op. The peers' rows go through InPlace, which also counts N operations per
            // iteration, and the figures are comparable.
            Call();
            benchmark::ClobberMemory();
        }
        SetTimePerOperation( St, N );
    };

    Register( "batch_mul", "throughput", "tesk",
              [=]( benchmark::State& St ) { Batch( St, [=] { tesk::Multiply( O.A4, O.B4, Out, N ); } ); } );
    Register( "batch_mul", "throughput", "glm",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { GOut[i] = GA[i] * GB[i]; } ); } );
    Register( "batch_mul", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i].noalias() = EA[i] * EB[i]; } ); } );

    // The common matrix is the left factor, M * B4[i], in all three rows. Swapping the factors in
    // one of them would compute another product.
    Register( "batch_mul_one", "throughput", "tesk",
              [=]( benchmark::State& St ) { Batch( St, [=] { tesk::Multiply( M, O.B4, Out, N ); } ); } );
    Register( "batch_mul_one", "throughput", "glm",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { GOut[i] = GM * GB[i]; } ); } );
    Register( "batch_mul_one", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i].noalias() = EM * EB[i]; } ); } );

    // The same common matrix is applied to N four-component vectors. The inputs and outputs are
    // separate arrays, as in the peers' loops.
    Register( "batch_transform", "throughput", "tesk",
              [=]( benchmark::State& St ) { Batch( St, [=] { tesk::Transform( M, O.V4, OutV, N ); } ); } );
    Register( "batch_transform", "throughput", "glm",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { GOutV[i] = GM * GV[i]; } ); } );
    Register( "batch_transform", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOutV[i].noalias() = EM * EV[i]; } ); } );

    // The operands are those of mat4_inverse, so the two groups of rows show what batching gains
    // for the inverse.
    Register( "batch_inverse", "throughput", "tesk",
              [=]( benchmark::State& St ) { Batch( St, [=] { tesk::Invert( O.A4, Out, N ); } ); } );
    Register( "batch_inverse", "throughput", "glm",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { GOut[i] = glm::inverse( GA[i] ); } ); } );
    Register( "batch_inverse", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i] = EA[i].inverse(); } ); } );
}

// The baseline's product kernel as a function of its own, for the dispatch rows of a build
// whose operator runs the baseline.
__attribute__( ( noinline ) ) void BaselineMultiply4x4( const float* A, const float* B, float* Result ) noexcept
{
    // The noinline on this wrapper keeps a real call in the measured loop. Were it inlined, the
    // "direct" row would lose the cost of the ordinary call that it is meant to show.
    tesk::kernels::Multiply4x4( A, B, Result );
}

// What the start-up choice costs a call: the 4x4 product into a local through the operator,
// against the kernel that the operator runs called directly (an ordinary call, the result
// written into the local). Nothing of the peers here.
void RegisterDispatch()
{
    // Only our own operands are needed here, and the results go to locals, so no array is
    // allocated or converted.
    const SOperands& O = Operands();
    Register( "dispatch_mul", "local", "tesk",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               // The same body as mat4_mul/local/tesk, registered again so that it
                               // runs next to the direct row and can be selected together with it.
                               CMatrix4f R = O.A4[i] * O.B4[i];
                               Opaque( R );
                           } );
              } );
    // The name is compared once, at registration, and the closure keeps the bool. No string work
    // reaches a benchmark body.
    const bool Avx = std::string( tesk::GetKernelName() ) == "avx";
    Register( "dispatch_mul", "local", "direct",
              [=]( benchmark::State& St )
              {
                  // A generic lambda, so that Run is compiled separately for each kernel passed
                  // in. The kernel is then known at compile time and called directly; a common
                  // function pointer could turn the call into an indirect one, which is the very
                  // cost this row leaves out.
                  const auto Run = [&]( auto Kernel )
                  {
                      InPlace( St,
                               [=]( int i )
                               {
                                   // The kernels take plain float pointers, so the result is
                                   // written into the elements of a default-constructed local
                                   // instead of being returned.
                                   CMatrix4f R;
                                   Kernel( O.A4[i].m, O.B4[i].m, R.m );
                                   Opaque( R );
                               } );
                  };
                  // The choice is made once per run, outside the timed loop. The AVX kernel is
                  // entered only when the library reports it as the selected one; calling it on a
                  // processor without AVX would end in an illegal instruction.
                  if ( Avx )
                  {
                      Run( []( const float* A, const float* B, float* R ) { tesk::avx::Multiply4x4( A, B, R ); } );
                  }
                  else
                  {
                      Run( []( const float* A, const float* B, float* R ) { BaselineMultiply4x4( A, B, R ); } );
                  }
              } );
}

// Builds a matrix from translation, rotation and scale. A4 serves as the rotation argument
// although it already contains a scale and a translation: the cost does not depend on that, and
// its old fourth column is replaced in the peers' code below.
void RegisterTransforms()
{
    const SOperands& O = Operands();
    GMat4* GA = ConvertArray<GMat4>( O.A4 );
    EMat4* EA = ConvertArray<EMat4>( O.A4 );
    CMatrix4f* Out = NewArray<CMatrix4f>( N );
    GMat4* GOut = NewArray<GMat4>( N );
    EMat4* EOut = NewArray<EMat4>( N );
    const float* S = O.S;

    Register(
        "build_transform_vec", "throughput", "tesk",
        [=]( benchmark::State& St )
        { Throughput( St, Out, [=]( int i ) { return CMatrix4f::BuildTransform( O.V3[i], O.A4[i], O.W3[i] ); } ); } );
    Register( "build_transform_vec", "throughput", "glm",
              [=]( benchmark::State& St )
              {
                  Throughput( St, GOut,
                              [=]( int i )
                              {
                                  // glm::scale multiplies the first three columns by the x, y and
                                  // z of the scale and keeps the fourth. With a scale of (2, 3,
                                  // 4), column 0 is doubled, column 1 tripled and column 2
                                  // multiplied by 4.
                                  GMat4 M = glm::scale( GA[i], ToGlm( O.W3[i] ) );
                                  // The fourth column must be set after scaling, since scale has
                                  // copied the operand's old translation into it.
                                  M[3] = glm::vec4( ToGlm( O.V3[i] ), 1.0f );
                                  return M;
                              } );
              } );
    Register( "build_transform_vec", "throughput", "eigen",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               // Multiplying by a diagonal matrix on the right scales whole
                               // columns, so this does the work of glm::scale without touching
                               // column 3. The product covers four rows; the last is zero in the
                               // first three columns of the operands and stays zero.
                               EOut[i].leftCols<3>().noalias() = EA[i].leftCols<3>() * ToEigen( O.W3[i] ).asDiagonal();
                               // The comma initialiser must supply exactly four values for the
                               // column: three from the vector and the final 1.
                               EOut[i].col( 3 ) << ToEigen( O.V3[i] ), 1.0f;
                           } );
              } );

    // The uniform scale takes one factor for all three axes, which saves loading and spreading two
    // more.
    Register( "build_transform_scalar", "throughput", "tesk",
              [=]( benchmark::State& St ) {
                  Throughput( St, Out, [=]( int i ) { return CMatrix4f::BuildTransform( O.V3[i], O.A4[i], S[i] ); } );
              } );
    Register( "build_transform_scalar", "throughput", "glm",
              [=]( benchmark::State& St )
              {
                  Throughput( St, GOut,
                              [=]( int i )
                              {
                                  // This scales all 16 elements, including the fourth column,
                                  // which the next statement replaces. The compiler may drop the
                                  // wasted products once both are inlined.
                                  GMat4 M = GA[i] * S[i];
                                  M[3] = glm::vec4( ToGlm( O.V3[i] ), 1.0f );
                                  return M;
                              } );
              } );
    Register( "build_transform_scalar", "throughput", "eigen",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               // Restricting the product to the first three columns leaves the
                               // fourth to the next statement alone.
                               EOut[i].leftCols<3>().noalias() = EA[i].leftCols<3>() * S[i];
                               EOut[i].col( 3 ) << ToEigen( O.V3[i] ), 1.0f;
                           } );
              } );
}

// The 3x3 types are 36 bytes without padding, as the size check in Convert demands, so elements in
// these arrays straddle 16-byte boundaries and the code cannot count on aligned columns.
void RegisterMatrix3()
{
    const SOperands& O = Operands();
    GMat3* GA = ConvertArray<GMat3>( O.A3 );
    GMat3* GB = ConvertArray<GMat3>( O.B3 );
    EMat3* EA = ConvertArray<EMat3>( O.A3 );
    EMat3* EB = ConvertArray<EMat3>( O.B3 );
    CMatrix3f* Out = NewArray<CMatrix3f>( N );
    GMat3* GOut = NewArray<GMat3>( N );
    EMat3* EOut = NewArray<EMat3>( N );
    CVector3f* OutV = NewArray<CVector3f>( N );
    glm::vec3* GOutV = NewArray<glm::vec3>( N );
    Eigen::Vector3f* EOutV = NewArray<Eigen::Vector3f>( N );
    glm::vec3* GV = ConvertArray<glm::vec3>( O.V3 );
    Eigen::Vector3f* EV = ConvertArray<Eigen::Vector3f>( O.V3 );

    Register( "mat3_mul", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, Out, [=]( int i ) { return O.A3[i] * O.B3[i]; } ); } );
    Register( "mat3_mul", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, GOut, [=]( int i ) { return GA[i] * GB[i]; } ); } );
    Register( "mat3_mul", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i].noalias() = EA[i] * EB[i]; } ); } );
    Register( "mat3_mul", "latency", "tesk",
              [=]( benchmark::State& St ) {
                  // Both factors are rotations, so every product is again a rotation apart from
                  // rounding and its entries stay near [-1, 1].
                  LatencyWith<CMatrix3f>( St, O.B3[0], O.A3[0],
                                          []( const CMatrix3f& K, const CMatrix3f& M ) { return M * K; } );
              } );
    Register( "mat3_mul", "latency", "glm",
              [=]( benchmark::State& St )
              { LatencyWith<GMat3>( St, GB[0], GA[0], []( const GMat3& K, const GMat3& M ) { return M * K; } ); } );
    Register(
        "mat3_mul", "latency", "eigen",
        [=]( benchmark::State& St )
        { LatencyWith<EMat3>( St, EB[0], EA[0], []( const EMat3& K, const EMat3& M ) -> EMat3 { return M * K; } ); } );

    Register( "mat3_vec", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, OutV, [=]( int i ) { return O.A3[i] * O.V3[i]; } ); } );
    Register( "mat3_vec", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, GOutV, [=]( int i ) { return GA[i] * GV[i]; } ); } );
    Register( "mat3_vec", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOutV[i].noalias() = EA[i] * EV[i]; } ); } );
    // A constant rotation applied to the running vector keeps its length, so the chain neither
    // grows nor fades.
    Register( "mat3_vec", "latency", "tesk",
              [=]( benchmark::State& St ) {
                  LatencyWith<CMatrix3f>( St, O.A3[0], O.V3[0],
                                          []( const CMatrix3f& K, const CVector3f& V ) { return K * V; } );
              } );
    Register( "mat3_vec", "latency", "glm",
              [=]( benchmark::State& St )
              { LatencyWith<GMat3>( St, GA[0], GV[0], []( const GMat3& K, const glm::vec3& V ) { return K * V; } ); } );
    Register( "mat3_vec", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  LatencyWith<EMat3>( St, EA[0], EV[0],
                                      []( const EMat3& K, const Eigen::Vector3f& V ) -> Eigen::Vector3f
                                      { return K * V; } );
              } );

    // glm's and Eigen's closed forms: like ours, the cofactors, one division and nine products.
    Register( "mat3_inverse", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, Out, [=]( int i ) { return CalcInverse( O.A3[i] ); } ); } );
    Register( "mat3_inverse", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, GOut, [=]( int i ) { return glm::inverse( GA[i] ); } ); } );
    Register( "mat3_inverse", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOut[i] = EA[i].inverse(); } ); } );
    // The inverse of a rotation is its transpose, with determinant 1 as well. The chain therefore
    // switches between two well-conditioned matrices.
    Register( "mat3_inverse", "latency", "tesk",
              [=]( benchmark::State& St )
              { Latency( St, O.A3[0], []( const CMatrix3f& M ) { return CalcInverse( M ); } ); } );
    Register( "mat3_inverse", "latency", "glm",
              [=]( benchmark::State& St )
              { Latency( St, GA[0], []( const GMat3& M ) { return glm::inverse( M ); } ); } );
    Register( "mat3_inverse", "latency", "eigen",
              [=]( benchmark::State& St )
              { Latency( St, EA[0], []( const EMat3& M ) -> EMat3 { return M.inverse(); } ); } );
}

// The vector operations of everyday game code. glm's normalize multiplies by 1 / sqrt of the
// squared length and has no test for zero; Eigen's normalized divides by the norm where the
// squared norm is positive; ours divides by the length where it is not zero. glm's mix is
// A (1 - T) + B T; Eigen's users write the lerp as ours is written, A + (B - A) T.
void RegisterVector()
{
    // The vector rows read V3 and W3, whose components lie in [-1, 1), and take their
    // interpolation factors from S.
    const SOperands& O = Operands();
    glm::vec3* GV = ConvertArray<glm::vec3>( O.V3 );
    glm::vec3* GW = ConvertArray<glm::vec3>( O.W3 );
    Eigen::Vector3f* EV = ConvertArray<Eigen::Vector3f>( O.V3 );
    Eigen::Vector3f* EW = ConvertArray<Eigen::Vector3f>( O.W3 );
    CVector3f* OutV = NewArray<CVector3f>( N );
    glm::vec3* GOutV = NewArray<glm::vec3>( N );
    Eigen::Vector3f* EOutV = NewArray<Eigen::Vector3f>( N );
    float* OutF = NewArray<float>( N );
    const float* T = O.S;

    Register( "vec3_normalize", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutV, [=]( int i ) { return O.V3[i].CalcNormalized(); } ); } );
    Register( "vec3_normalize", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOutV, [=]( int i ) { return glm::normalize( GV[i] ); } ); } );
    // normalized() returns a vector by value and leaves its operand alone, unlike Eigen's
    // normalize(), which would change the shared input.
    Register( "vec3_normalize", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOutV[i] = EV[i].normalized(); } ); } );
    // Each step normalises the previous result (unit length after the first): the chain runs
    // through the squared length, its root and the division.
    Register( "vec3_normalize", "latency", "tesk",
              [=]( benchmark::State& St )
              { Latency( St, O.V3[0], []( const CVector3f& V ) { return V.CalcNormalized(); } ); } );
    Register( "vec3_normalize", "latency", "glm",
              [=]( benchmark::State& St )
              { Latency( St, GV[0], []( const glm::vec3& V ) { return glm::normalize( V ); } ); } );
    Register( "vec3_normalize", "latency", "eigen",
              [=]( benchmark::State& St )
              { Latency( St, EV[0], []( const Eigen::Vector3f& V ) -> Eigen::Vector3f { return V.normalized(); } ); } );

    Register( "vec3_length", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, OutF, [=]( int i ) { return O.V3[i].CalcLength(); } ); } );
    Register( "vec3_length", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, OutF, [=]( int i ) { return glm::length( GV[i] ); } ); } );
    Register( "vec3_length", "throughput", "eigen",
              [=]( benchmark::State& St ) { Throughput( St, OutF, [=]( int i ) { return EV[i].norm(); } ); } );
    // The length becomes the next vector's x beside a constant y and z; it grows like the
    // square root of the number of steps and stays far from overflow.
    Register( "vec3_length", "latency", "tesk",
              [=]( benchmark::State& St )
              {
                  // The step computes L' = sqrt( L * L + y * y + z * z ). Starting from 1 with y *
                  // y + z * z = 1, the lengths are sqrt( 2 ), sqrt( 3 ), 2 and so on. Each result
                  // feeds the next square, so the chain passes through multiplication, additions
                  // and root.
                  LatencyWith<CVector3f>( St, O.V3[0], 1.0f,
                                          []( const CVector3f& K, float L )
                                          { return CVector3f( L, K.y, K.z ).CalcLength(); } );
              } );
    Register( "vec3_length", "latency", "glm",
              [=]( benchmark::State& St )
              {
                  LatencyWith<glm::vec3>( St, GV[0], 1.0f,
                                          []( const glm::vec3& K, float L )
                                          { return glm::length( glm::vec3( L, K.y, K.z ) ); } );
              } );
    Register( "vec3_length", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  LatencyWith<Eigen::Vector3f>( St, EV[0], 1.0f,
                                                []( const Eigen::Vector3f& K, float L )
                                                { return Eigen::Vector3f( L, K.y(), K.z() ).norm(); } );
              } );

    Register( "vec3_lerp", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutV, [=]( int i ) { return Lerp( O.V3[i], O.W3[i], T[i] ); } ); } );
    Register( "vec3_lerp", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOutV, [=]( int i ) { return glm::mix( GV[i], GW[i], T[i] ); } ); } );
    // The whole lerp is one element-wise expression that Eigen evaluates in a single pass into
    // EOutV. Element-wise assignments need no noalias(), as no temporary is made for them.
    Register( "vec3_lerp", "throughput", "eigen",
              [=]( benchmark::State& St )
              { InPlace( St, [=]( int i ) { EOutV[i] = EV[i] + ( EW[i] - EV[i] ) * T[i]; } ); } );
    // A value eased towards a fixed target, Value = Lerp( Value, Target, T ), as a game smooths
    // a camera or a position; T is hidden with the target.
    struct STarget
    {
        // The target is kept in our type for all three libraries; the peers convert it inside the
        // step.
        CVector3f B;
        // The distance to the target shrinks by the factor 1 - T per step: with T = 0.5 it halves,
        // and after 16 steps 1 / 65536 of it is left. The chain thus settles near B and stays
        // bounded.
        float T;
    };
    const STarget Target{ O.W3[0], T[0] };
    Register( "vec3_lerp", "latency", "tesk",
              [=]( benchmark::State& St )
              {
                  LatencyWith<STarget>( St, Target, O.V3[0],
                                        []( const STarget& K, const CVector3f& V ) { return Lerp( V, K.B, K.T ); } );
              } );
    Register( "vec3_lerp", "latency", "glm",
              [=]( benchmark::State& St )
              {
                  // ToGlm is part of the timed step here, but its result does not depend on the
                  // running value, so it does not lengthen the chain itself.
                  LatencyWith<STarget>( St, Target, GV[0],
                                        []( const STarget& K, const glm::vec3& V )
                                        { return glm::mix( V, ToGlm( K.B ), K.T ); } );
              } );
    Register( "vec3_lerp", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  // The return type is essential: ToEigen returns a temporary that Eigen's
                  // expression would refer to. Evaluating to a Vector3f inside the step finishes
                  // the work before that temporary is destroyed.
                  LatencyWith<STarget>( St, Target, EV[0],
                                        []( const STarget& K, const Eigen::Vector3f& V ) -> Eigen::Vector3f
                                        { return V + ( ToEigen( K.B ) - V ) * K.T; } );
              } );
}

// Registers products, rotations and conversions of unit quaternions. The axis and angle operands
// are derived here from the shared ones, because no other group uses them.
void RegisterQuaternion()
{
    const SOperands& O = Operands();
    glm::quat* GQ = ConvertArray<glm::quat>( O.Q );
    glm::quat* GP = ConvertArray<glm::quat>( O.P );
    Eigen::Quaternionf* EQ = ConvertArray<Eigen::Quaternionf>( O.Q );
    Eigen::Quaternionf* EP = ConvertArray<Eigen::Quaternionf>( O.P );
    glm::vec3* GV = ConvertArray<glm::vec3>( O.V3 );
    glm::vec3* GW = ConvertArray<glm::vec3>( O.W3 );
    Eigen::Vector3f* EV = ConvertArray<Eigen::Vector3f>( O.V3 );
    Eigen::Vector3f* EW = ConvertArray<Eigen::Vector3f>( O.W3 );
    CQuaternion* OutQ = NewArray<CQuaternion>( N );
    glm::quat* GOutQ = NewArray<glm::quat>( N );
    Eigen::Quaternionf* EOutQ = NewArray<Eigen::Quaternionf>( N );
    CVector3f* OutV = NewArray<CVector3f>( N );
    glm::vec3* GOutV = NewArray<glm::vec3>( N );
    Eigen::Vector3f* EOutV = NewArray<Eigen::Vector3f>( N );
    CMatrix3f* OutM = NewArray<CMatrix3f>( N );
    GMat3* GOutM = NewArray<GMat3>( N );
    EMat3* EOutM = NewArray<EMat3>( N );
    // Unit axes and angles in [0, 2 pi).
    CVector3f* Axis = NewArray<CVector3f>( N );
    float* Angle = NewArray<float>( N );
    for ( int i = 0; i < N; ++i )
    {
        const CVector3f& V = O.V3[i];
        const float Length = std::sqrt( Dot( V, V ) );
        // The vector is scaled to unit length, as the axis-angle conversions expect. A zero vector
        // would give 0 * infinity = NaN here; it would take three draws of exactly zero.
        Axis[i] = V * ( 1.0f / Length );
        // S lies in [0, 1], so the largest angle is 6.2, just below 2 pi = 6.283. An S of 0.5
        // gives 3.1 radians.
        Angle[i] = O.S[i] * 6.2f;
    }
    // The axes are converted after the loop has filled them; converting earlier would hand the
    // peers unset values.
    glm::vec3* GAxis = ConvertArray<glm::vec3>( Axis );
    Eigen::Vector3f* EAxis = ConvertArray<Eigen::Vector3f>( Axis );

    Register( "quat_mul", "throughput", "tesk",
              [=]( benchmark::State& St ) { Throughput( St, OutQ, [=]( int i ) { return O.Q[i] * O.P[i]; } ); } );
    Register( "quat_mul", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, GOutQ, [=]( int i ) { return GQ[i] * GP[i]; } ); } );
    Register( "quat_mul", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOutQ[i] = EQ[i] * EP[i]; } ); } );
    Register( "quat_mul", "latency", "tesk",
              [=]( benchmark::State& St )
              {
                  // The product of unit quaternions has unit length apart from rounding, so the
                  // running value stays bounded without being normalised, and the row times the
                  // product alone.
                  LatencyWith<CQuaternion>( St, O.P[0], O.Q[0],
                                            []( const CQuaternion& K, const CQuaternion& Q ) { return Q * K; } );
              } );
    Register( "quat_mul", "latency", "glm",
              [=]( benchmark::State& St ) {
                  LatencyWith<glm::quat>( St, GP[0], GQ[0],
                                          []( const glm::quat& K, const glm::quat& Q ) { return Q * K; } );
              } );
    Register( "quat_mul", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  LatencyWith<Eigen::Quaternionf>(
                      St, EP[0], EQ[0],
                      []( const Eigen::Quaternionf& K, const Eigen::Quaternionf& Q ) -> Eigen::Quaternionf
                      { return Q * K; } );
              } );

    // Rotates the vector by the quaternion directly, where quat_to_mat3 below times the conversion
    // that pays off when one rotation serves many vectors.
    Register( "quat_rotate", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutV, [=]( int i ) { return O.Q[i].CalcRotatedVector( O.V3[i] ); } ); } );
    Register( "quat_rotate", "throughput", "glm",
              [=]( benchmark::State& St ) { Throughput( St, GOutV, [=]( int i ) { return GQ[i] * GV[i]; } ); } );
    Register( "quat_rotate", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOutV[i] = EQ[i] * EV[i]; } ); } );
    Register( "quat_rotate", "latency", "tesk",
              [=]( benchmark::State& St )
              {
                  // The rotation is constant and the vector runs through the chain with its length
                  // preserved.
                  LatencyWith<CQuaternion>( St, O.Q[0], O.V3[0],
                                            []( const CQuaternion& K, const CVector3f& V )
                                            { return K.CalcRotatedVector( V ); } );
              } );
    Register( "quat_rotate", "latency", "glm",
              [=]( benchmark::State& St ) {
                  LatencyWith<glm::quat>( St, GQ[0], GV[0],
                                          []( const glm::quat& K, const glm::vec3& V ) { return K * V; } );
              } );
    Register( "quat_rotate", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  LatencyWith<Eigen::Quaternionf>(
                      St, EQ[0], EV[0],
                      []( const Eigen::Quaternionf& K, const Eigen::Vector3f& V ) -> Eigen::Vector3f
                      { return K * V; } );
              } );

    // Nine floats come out of four, so the row has more than twice as much to store as to load.
    Register( "quat_to_mat3", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutM, [=]( int i ) { return O.Q[i].CalcRotationMatrix(); } ); } );
    Register( "quat_to_mat3", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOutM, [=]( int i ) { return glm::mat3_cast( GQ[i] ); } ); } );
    Register( "quat_to_mat3", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOutM[i] = EQ[i].toRotationMatrix(); } ); } );

    Register( "quat_from_two_vectors", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutQ, [=]( int i ) { return CQuaternion::FromTwoVectors( O.V3[i], O.W3[i] ); } ); } );
    // V3 and W3 are not of unit length. glm's constructor from two vectors and Eigen's
    // FromTwoVectors both allow for the lengths, so the operands need no preparation.
    Register( "quat_from_two_vectors", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOutQ, [=]( int i ) { return glm::quat( GV[i], GW[i] ); } ); } );
    Register( "quat_from_two_vectors", "throughput", "eigen",
              [=]( benchmark::State& St )
              {
                  // FromTwoVectors returns a finished quaternion by value, so this Eigen row can
                  // use Throughput like the others.
                  Throughput( St, EOutQ,
                              [=]( int i ) -> Eigen::Quaternionf
                              { return Eigen::Quaternionf::FromTwoVectors( EV[i], EW[i] ); } );
              } );

    Register( "quat_from_axis_angle", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutQ, [=]( int i ) { return CQuaternion::FromAxisAngle( Axis[i], Angle[i] ); } ); } );
    // glm::angleAxis takes the angle first and the axis second, the reverse of our FromAxisAngle.
    // Both take radians.
    Register( "quat_from_axis_angle", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOutQ, [=]( int i ) { return glm::angleAxis( Angle[i], GAxis[i] ); } ); } );
    Register( "quat_from_axis_angle", "throughput", "eigen",
              [=]( benchmark::State& St )
              {
                  // The angle-axis object is a light holder for the two operands; the sine and
                  // cosine are computed when it is converted to the quaternion.
                  Throughput( St, EOutQ,
                              [=]( int i ) -> Eigen::Quaternionf
                              { return Eigen::Quaternionf( Eigen::AngleAxisf( Angle[i], EAxis[i] ) ); } );
              } );
}

// Interpolation along the shorter arc and the rotation of a matrix. The peers' users write the
// normalised lerp themselves (glm's lerp and Eigen's coefficients, then normalised), as Nlerp
// is written: B negated where the dot product is negative. T in [0, 1], so that every peer's
// slerp takes its trigonometric path but where the pairs are close.
void RegisterInterpolation()
{
    const SOperands& O = Operands();
    glm::quat* GQ = ConvertArray<glm::quat>( O.Q );
    glm::quat* GP = ConvertArray<glm::quat>( O.P );
    Eigen::Quaternionf* EQ = ConvertArray<Eigen::Quaternionf>( O.Q );
    Eigen::Quaternionf* EP = ConvertArray<Eigen::Quaternionf>( O.P );
    GMat3* GA = ConvertArray<GMat3>( O.A3 );
    EMat3* EA = ConvertArray<EMat3>( O.A3 );
    CQuaternion* OutQ = NewArray<CQuaternion>( N );
    glm::quat* GOutQ = NewArray<glm::quat>( N );
    Eigen::Quaternionf* EOutQ = NewArray<Eigen::Quaternionf>( N );
    // The factors are in [0, 1], the range that glm's quaternion lerp asserts in builds with
    // assertions on.
    const float* T = O.S;

    Register( "quat_slerp", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutQ, [=]( int i ) { return Slerp( O.Q[i], O.P[i], T[i] ); } ); } );
    Register( "quat_slerp", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOutQ, [=]( int i ) { return glm::slerp( GQ[i], GP[i], T[i] ); } ); } );
    // Eigen's slerp is a member of the start quaternion and takes the factor before the end
    // quaternion.
    Register( "quat_slerp", "throughput", "eigen",
              [=]( benchmark::State& St ) { InPlace( St, [=]( int i ) { EOutQ[i] = EQ[i].slerp( T[i], EP[i] ); } ); } );
    // The interpolation factor of each step from the previous result: the chain runs through
    // the part that depends on T.
    Register( "quat_slerp", "latency", "tesk",
              [=]( benchmark::State& St )
              {
                  // Both ends, Q[1] and K, are the same in every step; only the factor depends on
                  // the previous result. A component x of a unit quaternion lies in [-1, 1], so
                  // the factor lies in [0.25, 0.75]: x = -0.4 gives 0.4. The start value Q[0]
                  // serves just to give the first factor. The work on the ends alone does not wait
                  // for the chain, so the row shows the delay from factor to result.
                  LatencyWith<CQuaternion>( St, O.P[0], O.Q[0],
                                            [=]( const CQuaternion& K, const CQuaternion& Q )
                                            { return Slerp( O.Q[1], K, Q.vec4.x * 0.25f + 0.5f ); } );
              } );
    Register( "quat_slerp", "latency", "glm",
              [=]( benchmark::State& St )
              {
                  LatencyWith<glm::quat>( St, GP[0], GQ[0],
                                          [=]( const glm::quat& K, const glm::quat& Q )
                                          { return glm::slerp( GQ[1], K, Q.x * 0.25f + 0.5f ); } );
              } );
    Register( "quat_slerp", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  // The factor is derived from x just as in the other two rows, so the three
                  // chains pass through the same dependency.
                  LatencyWith<Eigen::Quaternionf>(
                      St, EP[0], EQ[0],
                      [=]( const Eigen::Quaternionf& K, const Eigen::Quaternionf& Q ) -> Eigen::Quaternionf
                      { return EQ[1].slerp( Q.x() * 0.25f + 0.5f, K ); } );
              } );

    Register( "quat_nlerp", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutQ, [=]( int i ) { return Nlerp( O.Q[i], O.P[i], T[i] ); } ); } );
    Register( "quat_nlerp", "throughput", "glm",
              [=]( benchmark::State& St )
              {
                  Throughput( St, GOutQ,
                              [=]( int i )
                              {
                                  // A quaternion and its negative are the same rotation. Negating
                                  // the end where the dot product is negative picks the one on the
                                  // near side, so the interpolation takes the shorter arc.
                                  const glm::quat B = glm::dot( GQ[i], GP[i] ) < 0.0f ? -GP[i] : GP[i];
                                  // A straight line between two unit quaternions passes inside the
                                  // unit sphere: for perpendicular ends and T = 0.5 the length is
                                  // about 0.707. Normalising restores a valid rotation.
                                  return glm::normalize( glm::lerp( GQ[i], B, T[i] ) );
                              } );
              } );
    Register( "quat_nlerp", "throughput", "eigen",
              [=]( benchmark::State& St )
              {
                  InPlace( St,
                           [=]( int i )
                           {
                               // Negating the weight of the end equals negating the end itself and
                               // saves a copy. With T = 0.3 and a negative dot product the sum is
                               // 0.7 * Q - 0.3 * P.
                               const float t = EQ[i].dot( EP[i] ) < 0.0f ? -T[i] : T[i];
                               // The start's weight uses T[i] and not t, since the sign change
                               // concerns the end alone; 1 - t would give 1.3 in the example.
                               // coeffs() exposes the four components as a vector, on which Eigen
                               // offers the arithmetic that its quaternion type lacks.
                               EOutQ[i].coeffs() =
                                   ( EQ[i].coeffs() * ( 1.0f - T[i] ) + EP[i].coeffs() * t ).normalized();
                           } );
              } );

    // As Slerp's chain: T from the previous result.
    Register( "quat_nlerp", "latency", "tesk",
              [=]( benchmark::State& St )
              {
                  LatencyWith<CQuaternion>( St, O.P[0], O.Q[0],
                                            [=]( const CQuaternion& K, const CQuaternion& Q )
                                            { return Nlerp( O.Q[1], K, Q.vec4.x * 0.25f + 0.5f ); } );
              } );
    Register( "quat_nlerp", "latency", "glm",
              [=]( benchmark::State& St )
              {
                  LatencyWith<glm::quat>( St, GP[0], GQ[0],
                                          [=]( const glm::quat& K, const glm::quat& Q )
                                          {
                                              // Both ends are constant along the chain, so the
                                              // sign comes out the same in every step; the test is
                                              // kept because a user's nlerp contains it.
                                              const glm::quat B = glm::dot( GQ[1], K ) < 0.0f ? -K : K;
                                              return glm::normalize( glm::lerp( GQ[1], B, Q.x * 0.25f + 0.5f ) );
                                          } );
              } );
    Register( "quat_nlerp", "latency", "eigen",
              [=]( benchmark::State& St )
              {
                  LatencyWith<Eigen::Quaternionf>(
                      St, EP[0], EQ[0],
                      [=]( const Eigen::Quaternionf& K, const Eigen::Quaternionf& Q ) -> Eigen::Quaternionf
                      {
                          const float u = Q.x() * 0.25f + 0.5f;
                          // The sign goes to the weight of K, while u keeps its positive value for
                          // the weight of the start below.
                          const float t = EQ[1].dot( K ) < 0.0f ? -u : u;
                          Eigen::Quaternionf R;
                          R.coeffs() = ( EQ[1].coeffs() * ( 1.0f - u ) + K.coeffs() * t ).normalized();
                          return R;
                      } );
              } );

    Register( "quat_from_mat3", "throughput", "tesk",
              [=]( benchmark::State& St )
              { Throughput( St, OutQ, [=]( int i ) { return CQuaternion::FromRotationMatrix( O.A3[i] ); } ); } );
    // The operands are varied rotations, so the branches of these conversions go different ways
    // from element to element: glm looks for the largest component, Eigen tests the trace.
    // Mispredicted branches are part of the time.
    Register( "quat_from_mat3", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, GOutQ, [=]( int i ) { return glm::quat_cast( GA[i] ); } ); } );
    Register( "quat_from_mat3", "throughput", "eigen",
              [=]( benchmark::State& St )
              { InPlace( St, [=]( int i ) { EOutQ[i] = Eigen::Quaternionf( EA[i] ); } ); } );
}

// The peers have no hash sampler: they draw from std::rand (glm::linearRand and
// Eigen::internal::random), so these rows compare the ways each library offers to get a
// random float and a cosine-weighted direction.
void RegisterRandom()
{
    // The generators need no operands, so this group has result arrays alone.
    float* OutF = NewArray<float>( N );
    CVector3f* OutV = NewArray<CVector3f>( N );
    glm::vec3* GOutV = NewArray<glm::vec3>( N );
    Eigen::Vector3f* EOutV = NewArray<Eigen::Vector3f>( N );

    Register( "random_float", "throughput", "tesk",
              [=]( benchmark::State& St )
              {
                  // The generator is created in the body, so each run of the benchmark starts from
                  // the same state and draws the same sequence. Opaque then hides that state,
                  // without which the compiler could compute values ahead from the known
                  // constants.
                  CRandom Random( 0x12345678u, 0u );
                  Opaque( Random );
                  // Random is captured by reference so that one generator serves the whole run; a
                  // copy per call would repeat its first value. The index is ignored because the
                  // draws depend on no operand.
                  Throughput( St, OutF, [&]( int ) { return Random.NextFloat(); } );
              } );
    Register( "random_float", "throughput", "glm",
              [=]( benchmark::State& St )
              { Throughput( St, OutF, []( int ) { return glm::linearRand( 0.0f, 1.0f ); } ); } );
    Register( "random_float", "throughput", "eigen",
              [=]( benchmark::State& St )
              { Throughput( St, OutF, []( int ) { return Eigen::internal::random<float>( 0.0f, 1.0f ); } ); } );

    Register( "random_hemisphere", "throughput", "tesk",
              [=]( benchmark::State& St )
              {
                  CRandom Random( 0x12345678u, 0u );
                  Opaque( Random );
                  // As with the float row, the generator's state is kept across elements and
                  // iterations.
                  Throughput( St, OutV, [&]( int ) { return Random.NextHemisphereVector(); } );
              } );
    Register( "random_hemisphere", "throughput", "glm",
              [=]( benchmark::State& St )
              {
                  Throughput( St, GOutV,
                              []( int )
                              {
                                  // e is the square of z, drawn evenly in [0, 1]; this is what
                                  // gives the cosine weighting about the z axis.
                                  const float e = glm::linearRand( 0.0f, 1.0f );
                                  const float Phi = glm::linearRand( 0.0f, tesk::TwoPi );
                                  // The radius in the xy plane completes a unit vector: r * r + z
                                  // * z = ( 1 - e ) + e = 1. With e = 0.25, z is 0.5 and r about
                                  // 0.866. As e does not exceed 1, the root has no negative
                                  // argument.
                                  const float r = std::sqrt( 1.0f - e );
                                  return glm::vec3( std::sin( Phi ) * r, std::cos( Phi ) * r, std::sqrt( e ) );
                              } );
              } );
    Register( "random_hemisphere", "throughput", "eigen",
              [=]( benchmark::State& St )
              {
                  Throughput( St, EOutV,
                              []( int )
                              {
                                  // The same formula as in the glm row, with Eigen's generator in
                                  // place of glm's, so the two differ in how they draw and in the
                                  // vector type.
                                  const float e = Eigen::internal::random<float>( 0.0f, 1.0f );
                                  const float Phi = Eigen::internal::random<float>( 0.0f, tesk::TwoPi );
                                  const float r = std::sqrt( 1.0f - e );
                                  return Eigen::Vector3f( std::sin( Phi ) * r, std::cos( Phi ) * r, std::sqrt( e ) );
                              } );
              } );
}

} // namespace

// Registers every benchmark, lets the library read its options and then runs the selected ones.
// Registration comes before the run because the library knows just the rows registered by then; it
// also builds and converts all shared operands, so this work is done before any timing starts,
// even for rows that a filter leaves out.
int main( int ArgumentCount, char** Arguments )
{
    RegisterMatrix4();
    RegisterBatch();
    RegisterDispatch();
    RegisterTransforms();
    RegisterMatrix3();
    RegisterVector();
    RegisterQuaternion();
    RegisterInterpolation();
    RegisterRandom();
    // Initialize takes the library's own options, such as --benchmark_filter, out of the argument
    // list and lowers the count, so what remains is unknown to it.
    benchmark::Initialize( &ArgumentCount, Arguments );
    if ( benchmark::ReportUnrecognizedArguments( ArgumentCount, Arguments ) )
    {
        // A mistyped option ends the program with an error before anything is measured, instead of
        // being ignored in a long run with the wrong settings.
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
