// The batch forms one element at a time on the kernels of one instruction set, for the library's
// baseline set (Matrix4f.cpp) and for the checks' scalar set (tests/differential). Each element's
// operands are copied before its result is written: the kernels write a result while they still
// read their operands, and Out may share memory with them in any way (tesk_core/Batch.h).
//
// The arrays are taken as bytes and floats, never as CMatrix4f or CVector4f objects: Out may
// start a float into an operand, and objects of one type cannot partially overlap, so the plain
// loop's Out[i] and B[i] would be objects that cannot exist.
#pragma once

#include "BatchOverlap.h"
#include "tesk_core/Matrix4f.h"
#include "tesk_core/Vector.h"

#include <cstddef>
#include <cstring>

namespace tesk::batch
{

using Product4x4 = void ( * )( const float* A, const float* B, float* Result ) noexcept;
using Inverse4x4 = void ( * )( const float* M, float* Result ) noexcept;

// N floats, as a type whose reads may alias any memory (g++'s and clang's may_alias). An element
// is read whole through it: const SFloats<16> a = *reinterpret_cast<...>( bytes ). g++ keeps
// such a copy in registers only when that read is written out where the copy is declared, not
// behind a function (nor a memcpy into a local array), whose stores into the stack it keeps.
#if defined( __GNUC__ ) || defined( __clang__ )
template <std::size_t N>
struct __attribute__( ( may_alias ) ) SFloats
{
    float v[N];
};
#else
template <std::size_t N>
struct SFloats
{
    float v[N];
};
#endif

// On WebAssembly with SIMD128, where Out shares memory with an operand, the copies of the
// operands are kept in memory: clang 14's back end turns a scalar load whose value is splatted
// into v128.load32_splat without keeping its place before the stores that follow (the splat's
// load drops the load's chain), so a store to Out could move above the read of the operand
// that it overwrites. Read from a copy of our own, such a load can move anywhere. (With Out one
// float before B, the scalar forms' batch product built at -O3 gave other bits for 239 of
// 111892 elements. Any code can meet it: float x = p[0]; a vector store to q; then x splatted
// gives q's new value where q is p.) Where Out is apart from the operands, nothing that moves
// can matter, and the copies stay in registers.
#if defined( __wasm_simd128__ )
constexpr bool KeepCopiesOfOverlaps = true;
#else
constexpr bool KeepCopiesOfOverlaps = false;
#endif

template <bool InMemory, std::size_t N>
inline void Keep( const SFloats<N>& Copy ) noexcept
{
    if constexpr ( InMemory )
    {
        __asm__ volatile( "" : : "r"( Copy.v ) : "memory" );
    }
    static_cast<void>( Copy );
}

// Whether Out's Count elements share memory with the Count elements at In (every operand's
// element is as long as Out's, but Transform's M, which is checked apart).
inline bool SharesMemory( const void* Out, const void* In, std::size_t Count, std::size_t Size ) noexcept
{
    return KeepCopiesOfOverlaps && Overlap( Out, Count * Size, In, Count * Size );
}

// The floats of element I of Out, which the kernel writes.
inline float* Result( void* Out, std::size_t I, std::size_t Size ) noexcept
{
    return static_cast<float*>( Out ) + I * ( Size / sizeof( float ) );
}

template <bool InMemory, Product4x4 Multiply>
inline void MultiplyArraysPass( const CMatrix4f* A, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept
{
    for ( std::size_t i = 0; i < Count; ++i )
    {
        const SFloats<16> a =
            *reinterpret_cast<const SFloats<16>*>( reinterpret_cast<const unsigned char*>( A ) + i * sizeof *A );
        const SFloats<16> b =
            *reinterpret_cast<const SFloats<16>*>( reinterpret_cast<const unsigned char*>( B ) + i * sizeof *B );
        Keep<InMemory>( a );
        Keep<InMemory>( b );
        Multiply( a.v, b.v, Result( Out, i, sizeof *Out ) );
    }
}

template <Product4x4 Multiply>
inline void MultiplyArrays( const CMatrix4f* A, const CMatrix4f* B, CMatrix4f* Out, std::size_t Count ) noexcept
{
    if ( SharesMemory( Out, A, Count, sizeof *A ) || SharesMemory( Out, B, Count, sizeof *B ) )
    {
        MultiplyArraysPass<KeepCopiesOfOverlaps, Multiply>( A, B, Out, Count );
        return;
    }
    MultiplyArraysPass<false, Multiply>( A, B, Out, Count );
}

// Out[i] = M B[i] for B's elements, CMatrix4f or CVector4f (N floats each). M is copied once
// where it is not in Out; otherwise read anew for each element, as the plain loop reads it.
template <bool InMemory, Product4x4 Multiply, typename TElement>
inline void ByMatrixPass( const CMatrix4f& M, const TElement* B, TElement* Out, std::size_t Count ) noexcept
{
    constexpr std::size_t N = sizeof( TElement ) / sizeof( float );
    if ( Overlap( &M, sizeof M, Out, Count * sizeof *Out ) )
    {
        for ( std::size_t i = 0; i < Count; ++i )
        {
            const SFloats<16> Left = *reinterpret_cast<const SFloats<16>*>( &M );
            const SFloats<N> b =
                *reinterpret_cast<const SFloats<N>*>( reinterpret_cast<const unsigned char*>( B ) + i * sizeof *B );
            Keep<KeepCopiesOfOverlaps>( Left );
            Keep<KeepCopiesOfOverlaps>( b );
            Multiply( Left.v, b.v, Result( Out, i, sizeof *Out ) );
        }
        return;
    }
    const SFloats<16> Left = *reinterpret_cast<const SFloats<16>*>( &M );
    for ( std::size_t i = 0; i < Count; ++i )
    {
        const SFloats<N> b =
            *reinterpret_cast<const SFloats<N>*>( reinterpret_cast<const unsigned char*>( B ) + i * sizeof *B );
        Keep<InMemory>( b );
        Multiply( Left.v, b.v, Result( Out, i, sizeof *Out ) );
    }
}

// Multiply( M, B, Out, Count ) with the 4x4 product, Transform( M, V, Out, Count ) with the
// matrix times vector.
template <Product4x4 Multiply, typename TElement>
inline void ByMatrix( const CMatrix4f& M, const TElement* B, TElement* Out, std::size_t Count ) noexcept
{
    if ( SharesMemory( Out, B, Count, sizeof *B ) )
    {
        ByMatrixPass<KeepCopiesOfOverlaps, Multiply>( M, B, Out, Count );
        return;
    }
    ByMatrixPass<false, Multiply>( M, B, Out, Count );
}

template <bool InMemory, Inverse4x4 Invert>
inline void InvertPass( const CMatrix4f* M, CMatrix4f* Out, std::size_t Count ) noexcept
{
    for ( std::size_t i = 0; i < Count; ++i )
    {
        const SFloats<16> m =
            *reinterpret_cast<const SFloats<16>*>( reinterpret_cast<const unsigned char*>( M ) + i * sizeof *M );
        Keep<InMemory>( m );
        Invert( m.v, Result( Out, i, sizeof *Out ) );
    }
}

template <Inverse4x4 Invert>
inline void InvertArray( const CMatrix4f* M, CMatrix4f* Out, std::size_t Count ) noexcept
{
    if ( SharesMemory( Out, M, Count, sizeof *M ) )
    {
        InvertPass<KeepCopiesOfOverlaps, Invert>( M, Out, Count );
        return;
    }
    InvertPass<false, Invert>( M, Out, Count );
}

} // namespace tesk::batch
