#!/usr/bin/env bash
# Builds the benchmarks at -O2 (preset bench) and at -O2 with IPO (preset bench-ipo), runs each
# pinned to one CPU with repetitions and regenerates the table in docs/performance.md and the
# chart docs/performance.svg from the medians.
#
# Environment: TESK_BENCH_CPU (default 2), TESK_BENCH_REPETITIONS (default 9). Further
# arguments go to the benchmark program, e.g. --benchmark_filter=mat4_.
set -euo pipefail
cd "$(dirname "$0")/.."
cpu=${TESK_BENCH_CPU:-2}
repetitions=${TESK_BENCH_REPETITIONS:-9}
for preset in bench bench-ipo; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    taskset -c "$cpu" "build/$preset/bench/tesk_core_bench" \
        --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
        --benchmark_out="build/$preset/bench.json" --benchmark_out_format=json "$@"
done
machine="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) CPUs, run pinned to CPU $cpu"
compiler="$(g++ --version | head -n 1), -O2 (Release), -march=x86-64; glm $(sed -n 's/^#define GLM_VERSION_MESSAGE[[:space:]]*"GLM: version \(.*\)"/\1/p' /usr/include/glm/detail/setup.hpp) with GLM_FORCE_INLINE, Eigen $(sed -n 's/^#define EIGEN_\(WORLD\|MAJOR\|MINOR\)_VERSION \([0-9]*\)/\2/p' /usr/include/eigen3/Eigen/src/Core/util/Macros.h | paste -sd.) with SSE2"
python3 bench/report.py --o2 build/bench/bench.json --ipo build/bench-ipo/bench.json \
    --doc docs/performance.md --svg docs/performance.svg --machine "$machine" --compiler "$compiler"
