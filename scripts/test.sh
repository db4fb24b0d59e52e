#!/usr/bin/env bash
# Builds everything and runs every test: Linux native, then Windows (MinGW-w64) under Wine, then
# ARM64 Linux under qemu-user, then WebAssembly under node and in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --workflow --preset linux
cmake --workflow --preset mingw-cross
# ARM64: the NEON kernels, the test program, the library tests and the digests under qemu-user.
cmake --workflow --preset linux-arm64
# RISC-V 64: the scalar kernels as the library's, the test program, the library tests, the
# differential and digest checks (the same committed digests) and no fused multiply-add (its
# g++ contracts by default) under qemu-user.
cmake --workflow --preset linux-riscv64
# WebAssembly (Emscripten, the SIMD128 kernels): the test program, the library tests, the
# differential and digest checks (the same committed digests) and the fuzz replays under node, and
# the test program and the digests in a page served from 127.0.0.1 in headless Chromium.
cmake --workflow --preset wasm
# WebAssembly without -msimd128 (the scalar kernels), and at -O3, where clang's vectorisers and
# its WebAssembly back end take other paths (the batch forms once met a miscompilation there):
# the kernels against their scalar forms, the digests and the kernels' name.
cmake --preset wasm -B build/wasm-scalar -DCMAKE_CXX_FLAGS= >/dev/null
cmake --preset wasm -B build/wasm-O3 -DCMAKE_CXX_FLAGS_RELEASE=-O3 >/dev/null
for build in build/wasm-scalar build/wasm-O3; do
    cmake --build "$build" --target tesk_core_library_tests tesk_core_differential_test tesk_core_digest
    ctest --test-dir "$build" --tests-regex '^(library\.unit|differential\.|digest\.)' --output-on-failure --no-tests=error
done
# The math's result digests from clang++ and from -march=x86-64-v3 (only the digest and the
# differential programs) must match the committed ones, as the g++, MinGW and ARM64 runs above
# did, and every kernel must match the scalar forms there too; at x86-64-v3 no fused
# multiply-add may appear in our code.
# The lockstep example's hash (tests/lockstep) from clang++ too.
cmake --preset linux-clang
cmake --build --preset linux-clang --target tesk_core_digest tesk_core_differential_test tesk_lockstep_example_portable_trig
ctest --preset linux-clang --label-regex '^(digest|differential|lockstep)$'
cmake --workflow --preset linux-v3
# The kernels against their scalar forms, the digests (the portable trigonometry's too) and the
# lockstep example at -O3, at the baseline and at x86-64-v3.
for march in x86-64 x86-64-v3; do
    cmake --preset linux -B "build/differential-O3-$march" -DCMAKE_BUILD_TYPE=Release -DTESK_MARCH="$march" >/dev/null
    cmake --build "build/differential-O3-$march" --target tesk_core_differential_test tesk_core_digest \
        tesk_lockstep_example_portable_trig
    ctest --test-dir "build/differential-O3-$march" --label-regex '^(differential|digest|lockstep)$' --output-on-failure --no-tests=error
done
# The out-of-line 4x4 operations built without run-time dispatch: SSE2 on every CPU, and the
# library says so (the linux run above also runs its programs on emulated CPUs without AVX).
cmake --preset linux -B build/no-dispatch -DTESK_RUNTIME_DISPATCH=OFF >/dev/null
cmake --build build/no-dispatch --target tesk_core_library_tests tesk_core_string_alloc_failure_test \
    tesk_core_trig_check tesk_core_trig_plain_check tesk_core_differential_test tesk_core_digest \
    tesk_core_static_init_test tesk_core_trig_flush_check tesk_core_branch_targets tesk_lockstep_example_portable_trig
ctest --test-dir build/no-dispatch --label-regex '^(library|differential|digest|lockstep)$' --output-on-failure --no-tests=error
# The native suite under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
cmake --workflow --preset asan
# The launcher's tests and its stress tests under ThreadSanitizer (two copier threads at once).
cmake --workflow --preset tsan
# Each libFuzzer target for a bounded time from its seed corpus (TESK_FUZZ_SECONDS each).
cmake --workflow --preset fuzz
# Static analysis (clang-tidy, cppcheck) and the formatting of the formatted part of the tree.
scripts/lint.sh
scripts/format.sh --check
echo "All test runs passed: Linux native, Windows under Wine, ARM64 and RISC-V 64 under qemu, WebAssembly under node and in Chromium."
