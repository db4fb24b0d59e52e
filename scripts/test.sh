#!/usr/bin/env bash
# Builds everything and runs every test: Linux native, then Windows (MinGW-w64) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --workflow --preset linux
cmake --workflow --preset mingw-cross
# The math's result digests from clang++ and from -march=x86-64-v3 (only the digest and the
# differential programs) must match the committed ones, as the g++ and MinGW runs above did,
# and the SSE2 paths must match their scalar forms there too.
cmake --preset linux-clang
cmake --build --preset linux-clang --target tesk_core_digest tesk_core_differential_test
ctest --preset linux-clang --label-regex '^(digest|differential)$'
cmake --workflow --preset linux-v3
# The SSE2 paths against their scalar forms at -O3, at the baseline and at x86-64-v3.
for march in x86-64 x86-64-v3; do
    cmake --preset linux -B "build/differential-O3-$march" -DCMAKE_BUILD_TYPE=Release -DTESK_MARCH="$march" >/dev/null
    cmake --build "build/differential-O3-$march" --target tesk_core_differential_test
    ctest --test-dir "build/differential-O3-$march" --label-regex '^differential$' --output-on-failure --no-tests=error
done
# The native suite under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
cmake --workflow --preset asan
# The launcher's tests and its stress tests under ThreadSanitizer (two copier threads at once).
cmake --workflow --preset tsan
# Each libFuzzer target for a bounded time from its seed corpus (TESK_FUZZ_SECONDS each).
cmake --workflow --preset fuzz
# Static analysis (clang-tidy, cppcheck) and the formatting of the formatted part of the tree.
scripts/lint.sh
scripts/format.sh --check
echo "All test runs passed: Linux native and Windows under Wine."
