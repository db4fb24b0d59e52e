// What static_init_early.cpp computes from its static initialiser, for static_init_test.cpp to
// check once main runs.
#pragma once

#include <cstddef>

namespace early
{

constexpr std::size_t Count = 3;

// Plain floats, constant-initialised to zero before any static initialiser runs (matrix members
// would be initialised again, dynamically, after the early initialiser has filled them).
struct SResults
{
    bool Ran;
    float A[Count][16];
    float B[Count][16];
    float V[Count][4];
    float Product[16];
    float ScalarProduct[16];
    float Inverse[16];
    float Determinant;
    bool AlmostEqualSelf;
    bool AlmostEqualOther;
    float Products[Count][16];
    float ProductsByMatrix[Count][16];
    float Transformed[Count][4];
    float Inverses[Count][16];
    const char* KernelName;
};

extern SResults gResults;

} // namespace early
