#!/usr/bin/env bash
# Builds the benchmarks at -O2 (preset bench; bench-sse2 keeps the out-of-line 4x4 operations on
# their SSE2 kernels) and at -O2 with IPO (preset bench-ipo), runs each
# pinned to one CPU in rounds and regenerates the table in docs/performance.md and the chart
# docs/performance.svg from the medians.
#
# Environment: TESK_BENCH_CPU (default 2), TESK_BENCH_ROUNDS (default 15), TESK_BENCH_MIN_TIME
# (seconds per benchmark and round, default 0.1). Each round runs every benchmark once in
# registration order, so ours, glm and Eigen for one operation run within a fraction of a second
# of each other; the report takes each ratio per round and then its median over the rounds,
# which a shared machine's slow and fast phases do not tilt. Further arguments go to the
# benchmark program, e.g. --benchmark_filter=mat4_.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
scripts/setup.sh bench
cpu=${TESK_BENCH_CPU:-2}
load_before=$(bench_load)
rounds=${TESK_BENCH_ROUNDS:-15}
min_time=${TESK_BENCH_MIN_TIME:-0.1}
for preset in bench bench-sse2 bench-ipo; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    rm -f "build/$preset"/bench-round-*.json "build/$preset"/glm-default/bench-round-*.json
    for round in $(seq "$rounds"); do
        echo "$preset: round $round of $rounds"
        taskset -c "$cpu" "build/$preset/bench/tesk_core_bench" --benchmark_min_time="$min_time" \
            --benchmark_out="build/$preset/bench-round-$round.json" --benchmark_out_format=json "$@" >/dev/null
        # glm without GLM_FORCE_INLINE, right after the same round of the default build.
        if [ "$preset" = bench ]; then
            mkdir -p build/bench/glm-default
            taskset -c "$cpu" build/bench/bench/tesk_core_bench_glm_default --benchmark_min_time="$min_time" \
                --benchmark_filter='^mat4_mul/throughput/glm$' --benchmark_out_format=json \
                --benchmark_out="build/bench/glm-default/bench-round-$round.json" >/dev/null
        fi
    done
done
machine="$(bench_machine "$cpu" "$load_before"), $(date -u +%Y-%m-%d)"
compiler="$(g++ --version | head -n 1), -O2 (Release), -march=x86-64; glm $(sed -n 's/^#define GLM_VERSION_MESSAGE[[:space:]]*"GLM: version \(.*\)"/\1/p' /usr/include/glm/detail/setup.hpp) with GLM_FORCE_INLINE, Eigen $(sed -n 's/^#define EIGEN_\(WORLD\|MAJOR\|MINOR\)_VERSION \([0-9]*\)/\2/p' /usr/include/eigen3/Eigen/src/Core/util/Macros.h | paste -sd.) with SSE2"
python3 bench/report.py --o2 build/bench/bench-round-*.json --sse2 build/bench-sse2/bench-round-*.json \
    --ipo build/bench-ipo/bench-round-*.json --glm-default build/bench/glm-default/bench-round-*.json \
    --doc docs/performance.md --svg docs/performance.svg --machine "$machine" --compiler "$compiler"
