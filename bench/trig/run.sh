#!/usr/bin/env bash
# Times tesk::Sin, Cos and SinCos against the C runtime's functions and rewrites the
# trigonometry table of docs/performance.md: the program built with g++ and with clang++
# (Release, -O2, against glibc's sinf, cosf and sincosf) and with MinGW-w64 (against the MinGW
# runtime's, the Windows build's own, run under Wine).
#
# Environment: TESK_BENCH_CPU (default 2), the CPU every run is pinned to; TESK_BENCH_ROUNDS
# (default 31), rounds per run, in each of which every benchmark runs ours and the runtime's
# side by side; TESK_BENCH_RUNS (default 3), runs per build, spread over the whole script so
# that a slow phase of a shared machine does not fall on one build alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
cpu=${TESK_BENCH_CPU:-2}
rounds=${TESK_BENCH_ROUNDS:-31}
runs=${TESK_BENCH_RUNS:-3}

bench_build bench-trig-gcc TESK_BUILD_TRIG_BENCHMARK tesk_core_trig_bench -DCMAKE_CXX_COMPILER=g++
bench_build bench-trig-clang TESK_BUILD_TRIG_BENCHMARK tesk_core_trig_bench -DCMAKE_CXX_COMPILER=clang++
bench_build bench-trig-mingw TESK_BUILD_TRIG_BENCHMARK tesk_core_trig_bench -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

rm -f build/bench-trig-*/run-*.txt
load_before=$(bench_load)
for run in $(seq "$runs"); do
    for name in gcc clang mingw; do
        echo "bench-trig-$name: run $run of $runs"
        if [ "$name" = mingw ]; then
            taskset -c "$cpu" cmake/wine-run.sh "$PWD/build/bench-trig-mingw/wineprefix" \
                build/bench-trig-mingw/bench/trig/tesk_core_trig_bench.exe "$rounds" | tr -d '\r' \
                >"build/bench-trig-$name/run-$run.txt"
        else
            taskset -c "$cpu" "build/bench-trig-$name/bench/trig/tesk_core_trig_bench" "$rounds" \
                >"build/bench-trig-$name/run-$run.txt"
        fi
    done
done

machine=$(bench_machine "$cpu" "$load_before")
python3 bench/trig/report.py --doc docs/performance.md --machine "$machine" --rounds "$rounds" \
    --gcc build/bench-trig-gcc/run-*.txt --clang build/bench-trig-clang/run-*.txt \
    --mingw build/bench-trig-mingw/run-*.txt \
    --compilers "$(g++ --version | head -n 1); $(clang++ --version | head -n 1); $(x86_64-w64-mingw32-g++-posix --version | head -n 1)"
