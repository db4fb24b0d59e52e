#!/usr/bin/env bash
# Times the 4x4 product and inverse and the batch forms on the WebAssembly build's kernels
# under node (SIMD128, and the scalar forms of a build without -msimd128) and on the native
# build's (AVX on a CPU that has it), and rewrites the WebAssembly table of docs/performance.md.
#
# Environment: TESK_BENCH_CPU (default 2), the CPU every run is pinned to; TESK_BENCH_ROUNDS
# (default 15), rounds per run, in each of which every benchmark runs once; TESK_BENCH_RUNS
# (default 5), runs per build, taken in turn (native, SIMD128, scalar, native, ...) so that a
# slow phase of a shared machine does not fall on one build alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
cpu=${TESK_BENCH_CPU:-2}
rounds=${TESK_BENCH_ROUNDS:-15}
runs=${TESK_BENCH_RUNS:-5}
for tool in em++ node; do
    command -v "$tool" >/dev/null || { echo "$tool not found: scripts/setup.sh test installs it" >&2; exit 1; }
done

bench_build bench-wasm-native TESK_BUILD_WASM_BENCHMARK tesk_core_wasm_bench -DCMAKE_CXX_COMPILER=g++
bench_build bench-wasm-simd128 TESK_BUILD_WASM_BENCHMARK tesk_core_wasm_bench \
    -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake -DCMAKE_CXX_FLAGS=-msimd128
bench_build bench-wasm-scalar TESK_BUILD_WASM_BENCHMARK tesk_core_wasm_bench -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake

rm -f build/bench-wasm-*/run-*.txt
load_before=$(bench_load)
for run in $(seq "$runs"); do
    for name in native simd128 scalar; do
        echo "bench-wasm-$name: run $run of $runs"
        program=build/bench-wasm-$name/bench/wasm/tesk_core_wasm_bench
        if [ "$name" = native ]; then
            taskset -c "$cpu" "$program" "$rounds" >"build/bench-wasm-$name/run-$run.txt"
        else
            taskset -c "$cpu" node "$program.js" "$rounds" >"build/bench-wasm-$name/run-$run.txt"
        fi
    done
done

machine=$(bench_machine "$cpu" "$load_before")
python3 bench/wasm/report.py --doc docs/performance.md --machine "$machine" --rounds "$rounds" \
    --native build/bench-wasm-native/run-*.txt --simd128 build/bench-wasm-simd128/run-*.txt \
    --scalar build/bench-wasm-scalar/run-*.txt \
    --versions "$(g++ --version | head -n 1); $(em++ --version | head -n 1); node $(node --version)"
