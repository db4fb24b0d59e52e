// What the batch forms of every instruction set ask of their arrays' places. A batch form gives
// what its plain loop gives, each element's operands read before its result is written. An
// element-by-element pass that reads each element whole before writing it does that for any
// overlap; the passes that read ahead (several elements at a time, or one matrix for all
// elements) do it unless the cases below hold, and then take the element-by-element pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesk::batch
{

inline std::uintptr_t Address( const void* Pointer ) noexcept
{
    return reinterpret_cast<std::uintptr_t>( Pointer );
}

// Whether Out starts inside In's Size bytes, after In's start: writing Out from its start would
// then overwrite operands that a pass reading ahead has read before the plain loop would. An Out
// that starts at In or before it only ever overwrites operands already read.
inline bool StartsInside( const void* Out, const void* In, std::size_t Size ) noexcept
{
    return Address( Out ) > Address( In ) && Address( Out ) - Address( In ) < Size;
}

// Whether the byte ranges [A, A + ASize) and [B, B + BSize) share a byte: one matrix read for all
// elements that lies in Out must be read anew for each, as the plain loop does.
inline bool Overlap( const void* A, std::size_t ASize, const void* B, std::size_t BSize ) noexcept
{
    return Address( A ) < Address( B ) + BSize && Address( B ) < Address( A ) + ASize;
}

} // namespace tesk::batch
