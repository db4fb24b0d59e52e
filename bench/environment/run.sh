#!/usr/bin/env bash
# Times tesk::CStrictFloatScope (bench/environment/bench_environment.cpp) built with g++, clang++
# (Release, -O2) and MinGW-w64 (run under Wine), each pinned to one CPU, and rewrites the table
# between "<!-- environment results begin -->" and "<!-- environment results end -->" in
# docs/performance.md.
#
# Environment: TESK_BENCH_CPU (default 2), the CPU every run is pinned to; TESK_BENCH_ROUNDS
# (default 31), rounds per run (each times every case once; the medians are reported).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
cpu=${TESK_BENCH_CPU:-2}
rounds=${TESK_BENCH_ROUNDS:-31}

bench_build bench-environment-gcc TESK_BUILD_ENVIRONMENT_BENCHMARK tesk_core_environment_bench -DCMAKE_CXX_COMPILER=g++
bench_build bench-environment-clang TESK_BUILD_ENVIRONMENT_BENCHMARK tesk_core_environment_bench -DCMAKE_CXX_COMPILER=clang++
bench_build bench-environment-mingw TESK_BUILD_ENVIRONMENT_BENCHMARK tesk_core_environment_bench -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

load_before=$(bench_load)
for name in gcc clang mingw; do
    echo "bench-environment-$name"
    if [ "$name" = mingw ]; then
        taskset -c "$cpu" cmake/wine-run.sh "$PWD/build/bench-environment-mingw/wineprefix" \
            build/bench-environment-mingw/bench/environment/tesk_core_environment_bench.exe "$rounds" | tr -d '\r' \
            >"build/bench-environment-$name/run.txt"
    else
        taskset -c "$cpu" "build/bench-environment-$name/bench/environment/tesk_core_environment_bench" "$rounds" \
            >"build/bench-environment-$name/run.txt"
    fi
done

machine="$(bench_machine "$cpu" "$load_before"), $(date -u +%Y-%m-%d)"
compilers="$(g++ --version | head -n 1); $(clang++ --version | head -n 1); $(x86_64-w64-mingw32-g++-posix --version | head -n 1)"
python3 - docs/performance.md "$machine" "$compilers" "$rounds" <<'PY'
import sys
doc, machine, compilers, rounds = sys.argv[1:]
begin, end = "<!-- environment results begin -->", "<!-- environment results end -->"
runs = {}
for name in ("gcc", "clang", "mingw"):
    with open("build/bench-environment-%s/run.txt" % name) as f:
        runs[name] = dict((line.split()[0], float(line.split()[1])) for line in f if line.strip())
rows = [
    ("a step that only touches memory (the loop's own cost)", "empty_step"),
    ("the same step inside `tesk::CStrictFloatScope`, strict environment", "scope_strict"),
    ("the same step inside the scope, under flush-to-zero and denormals-are-zero (-ffast-math's link)", "scope_flush_to_zero"),
    ("`tesk::IsStrictFloatEnvironment()`", "query"),
    ("a 4x4 product, for scale", "matrix4_product"),
]
lines = ["", "Measured on %s; %s; median of %s rounds of 2^21 operations each." % (machine, compilers, rounds), "",
         "| ns per operation | g++ | clang++ | MinGW g++ (Wine) |", "|---|---:|---:|---:|"]
for label, key in rows:
    lines.append("| %s | %s |" % (label, " | ".join("%.2f" % runs[name][key] for name in ("gcc", "clang", "mingw"))))
lines.append("")
text = open(doc).read()
a, b = text.find(begin), text.find(end)
if a < 0 or b < 0:
    sys.exit("%s lacks the markers %s and %s" % (doc, begin, end))
open(doc, "w").write(text[:a + len(begin)] + "\n".join(lines) + text[b:])
print("\n".join(lines))
PY
