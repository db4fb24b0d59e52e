// Floats as text, in the shortest form that reads back to the same float: the form of
// std::to_chars( First, Last, Value ) with no format given. Of the shortest fixed and the
// shortest scientific text the shorter one, fixed on a tie; the digits are the fewest that read
// back to Value, of those the nearest to Value, of two as near the one with an even last digit.
// So 0.1, 2.5, -0, 1e+10, 1e-07, 16777216, 123456792 (an integer too long for its digits keeps
// its exact value), 3.4028235e+38.
#pragma once

#include <cstddef>

namespace tesk::text
{

// Room for the longest text, "-1.2345678e-38" and the like, with a byte to spare.
constexpr std::size_t FloatTextCapacity = 16;

// Writes the text of a finite Value at First (FloatTextCapacity bytes of room, no NUL) and
// returns its end: with std::to_chars where the standard library has it for float, else with
// WriteShortestOwn.
char* WriteShortest( char* First, float Value ) noexcept;

// The same text from our own digits (exact big-integer arithmetic on the float's bits, no C
// runtime and no locale): for standard libraries without std::to_chars for float (libc++
// before 14, which emscripten ships).
char* WriteShortestOwn( char* First, float Value ) noexcept;

// Whether WriteShortest takes std::to_chars in this build.
bool WriteShortestUsesToChars() noexcept;

} // namespace tesk::text
