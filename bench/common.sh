# The benchmark scripts' shared steps; sourced by bench/*/run.sh and bench/run.sh from the
# project's root.

# bench_build NAME OPTION TARGET [CMAKE ARGUMENTS...]: the library and one benchmark program
# (TARGET, switched on by the CMake option OPTION) in build/NAME, Release at -O2, nothing else.
bench_build() {
    local name=$1 option=$2 target=$3
    shift 3
    cmake -S . -B "build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
        -DTESK_BUILD_TESTS=OFF -DTESK_BUILD_TEST_PROGRAM=OFF -DTESK_BUILD_LAUNCHER=OFF -DTESK_INSTALL=OFF \
        "-D$option=ON" "$@" >/dev/null
    cmake --build "build/$name" --target "$target"
}

# bench_machine CPU LOAD_BEFORE: the tables' machine line, the load averages at the start
# (LOAD_BEFORE, from bench_load) and now.
bench_machine() {
    echo "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) CPUs, run pinned to CPU $1;" \
        "load average (1, 5, 15 minutes) $2 at the start and $(bench_load) at the end"
}

bench_load() {
    cut -d' ' -f1-3 /proc/loadavg
}
