#!/usr/bin/env bash
# Static analysis of our own C++: clang-tidy (checks in .clang-tidy files) and cppcheck
# (suppressions in scripts/cppcheck-suppressions.txt). Any finding fails.
# Uses a compile database of its own in build/lint (clang++), which it configures.
#   scripts/lint.sh [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh lint
jobs=$(nproc)
[ "${1:-}" = "--jobs" ] && jobs=$2

build=build/lint
cmake --preset linux -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DTESK_MEMCHECK=OFF -DTESK_SLOW_TESTS=ON \
    -DTESK_BUILD_BENCHMARKS=ON -DTESK_BUILD_TRIG_BENCHMARK=ON -DTESK_BUILD_ENVIRONMENT_BENCHMARK=ON \
    -DTESK_BUILD_WASM_BENCHMARK=ON >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }

# Our sources in the native compile database (everything outside the build tree), and the
# Windows-only ones, which are checked for the MinGW target with MinGW's C++ headers.
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$PWD" <<'PY'
import json, os, sys
root = sys.argv[2] + "/"
files = {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))}
print("\n".join(sorted(f for f in files if f.startswith(root) and not f[len(root):].startswith("build/"))))
PY
)
# Units that only compile Catch2's own implementation and entry point hold nothing of ours and
# take the longest to analyse.
mapfile -t sources < <(grep -L 'define CATCH_CONFIG_MAIN' "${sources[@]}")
mapfile -t windows_sources < <(git ls-files '*Windows*.cpp')
[ ${#windows_sources[@]} -gt 0 ] || { echo "lint: no Windows sources listed (is git installed?)" >&2; exit 1; }
mingw_includes=()
while read -r dir; do
    case "$dir" in */include-fixed | *-posix/include) ;; *) mingw_includes+=("-isystem$dir") ;; esac
done < <(echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 |
    sed -n '/#include <...> search starts here/,/End of search list/p' | sed -n 's/^ //p')

log=$build/clang-tidy.log
echo "clang-tidy: ${#sources[@]} native files, ${#windows_sources[@]} Windows files"
status=0
run-clang-tidy -quiet -p "$build" -j "$jobs" "${sources[@]}" >"$log" 2>&1 || status=1
for source in "${windows_sources[@]}"; do
    clang-tidy --quiet "$source" -- --target=x86_64-w64-mingw32 -nostdinc++ -nostdlibinc "${mingw_includes[@]}" \
        -std=c++17 -I"$(dirname "$source")" >>"$log" 2>&1 || status=1
done
if [ "$status" -ne 0 ]; then
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error): ' -A2 >&2 || sed 's/\x1b\[[0-9;]*m//g' "$log" >&2
    echo "clang-tidy found problems (full log: $log)" >&2
    exit 1
fi

# cppcheck reads every tracked source, with our include directory only: the standard headers
# come from cppcheck's own descriptions of the libraries.
mapfile -t all_sources < <(git ls-files '*.cpp')
[ ${#all_sources[@]} -gt 0 ] || { echo "lint: no sources listed (is git installed?)" >&2; exit 1; }
echo "cppcheck: ${#all_sources[@]} files"
cppcheck --quiet --std=c++17 --language=c++ --error-exitcode=1 --inline-suppr \
    --enable=warning,style,performance,portability --library=std --library=posix --library=windows \
    --suppress=missingIncludeSystem --suppress=unmatchedSuppression \
    --suppressions-list=scripts/cppcheck-suppressions.txt \
    -I tesk_core/include -j "$jobs" --cppcheck-build-dir="$build" "${all_sources[@]}"
echo "Static analysis clean."
