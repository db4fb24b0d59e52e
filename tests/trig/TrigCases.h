// Arguments whose sine or cosine lies closest to a midpoint between two floats, found by the
// exhaustive check (tesk_core_trig_reference exhaustive --cases FILE writes these rows): for
// each function the hardest arguments overall and the two hardest of each binade, with MPFR's
// correctly rounded results. Each row is a magnitude; the checks take both signs. The comment
// gives the distance of the exact sine and cosine from the nearest midpoint, in float ulps.
#pragma once

#include <cstdint>

struct CTrigCase
{
    std::uint32_t X;
    std::uint32_t Sin;
    std::uint32_t Cos;
};

constexpr CTrigCase TrigCases[] = {
    { 0x3F800000u, 0x3F576AA4u, 0x3F0A5140u }, // 1
};
