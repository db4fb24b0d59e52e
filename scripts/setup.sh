#!/usr/bin/env bash
# Installs the Debian 12 packages that an entry point needs, if any are missing.
# Non-interactive; uses sudo when not run as root. The main job's tools (CMake 3.25, Ninja, g++,
# Catch2 2.x) are looked for themselves, wherever they came from; where apt-get is missing it
# says what to install and stops.
#   scripts/setup.sh [main|test|lint|format|bench]...   (no argument: test, which is everything)
# Each entry point installs its own: scripts/run.sh main, scripts/test.sh test, scripts/lint.sh
# lint, scripts/format.sh format, bench/run.sh bench.
set -euo pipefail

# scripts/run.sh: the test program (its configure leaves out the checks whose tools are missing).
main_packages=(cmake ninja-build g++ catch2)
# scripts/lint.sh: clang-tidy over a clang++ build with the benchmarks, cppcheck, and MinGW's
# headers for the Windows sources.
lint_packages=(cmake ninja-build g++ catch2 python3 git clang clang-tidy cppcheck g++-mingw-w64-x86-64-posix
    libbenchmark-dev libglm-dev libeigen3-dev)
# scripts/format.sh
format_packages=(git clang-format)
# bench/run.sh
bench_packages=(cmake ninja-build g++ catch2 python3 libbenchmark-dev libglm-dev libeigen3-dev)
# scripts/test.sh: every platform, emulator and tool of the suite, with the lists above. A new
# stage of the test command adds its packages here.
test_packages=(
    cmake ninja-build g++ python3 git pkg-config
    catch2
    g++-mingw-w64-x86-64-posix wine wine64
    g++-aarch64-linux-gnu qemu-user
    valgrind clang libclang-rt-14-dev clang-tidy cppcheck clang-format clang-tools llvm
    libbenchmark-dev libglm-dev libeigen3-dev
    # The German locale's sources, from which launcher.system-language compiles the locale.
    locales
    # The trigonometry's checks against MPFR; the RISC-V 64 build (run under qemu-user).
    libmpfr-dev g++-riscv64-linux-gnu
    # The debuggers' views of the math types: gdb, and lldb with its Python module.
    gdb lldb-14 python3-lldb-14
    # lld-link, for cl's /FAILIFMISMATCH check of the TESK_PORTABLE_TRIG choice (trig.link_check_msvc).
    lld
    # The WebAssembly build (Emscripten, which brings node) and its page in headless Chromium.
    emscripten chromium
)

[ $# -gt 0 ] || set -- test
packages=()
for entry in "$@"; do
    case "$entry" in
        main) packages+=("${main_packages[@]}") ;;
        lint) packages+=("${lint_packages[@]}") ;;
        format) packages+=("${format_packages[@]}") ;;
        bench) packages+=("${bench_packages[@]}") ;;
        test)
            packages+=("${test_packages[@]}" "${main_packages[@]}" "${lint_packages[@]}" "${format_packages[@]}"
                "${bench_packages[@]}")
            ;;
        *)
            echo "setup.sh: unknown entry point '$entry' (main, test, lint, format or bench)" >&2
            exit 2
            ;;
    esac
done

# The main job's tools are checked directly (a machine may have them from elsewhere, or have no
# dpkg at all); every other package through dpkg.
cmake_ok() {
    local version
    version=$(cmake --version 2>/dev/null | sed -n '1s/^cmake version \([0-9.]*\).*/\1/p')
    [ -n "$version" ] && [ "$(printf '%s\n' 3.25 "$version" | sort -V | head -n 1)" = 3.25 ]
}
# Catch2 2.13 or a later 2.x as a CMake package: in CMAKE_PREFIX_PATH or the usual prefixes.
catch2_ok() {
    local prefix file version
    local IFS=:
    for prefix in ${CMAKE_PREFIX_PATH:-} /usr/local /usr; do
        for file in "$prefix"/lib/cmake/Catch2/Catch2ConfigVersion.cmake "$prefix"/lib64/cmake/Catch2/Catch2ConfigVersion.cmake \
            "$prefix"/lib/*/cmake/Catch2/Catch2ConfigVersion.cmake "$prefix"/share/cmake/Catch2/Catch2ConfigVersion.cmake; do
            [ -f "$file" ] || continue
            version=$(sed -n 's/^set(PACKAGE_VERSION "\([0-9.]*\)")$/\1/p' "$file")
            case "$version" in
                2.1[3-9]* | 2.[2-9][0-9]*) return 0 ;;
            esac
        done
    done
    return 1
}
installed() {
    case "$1" in
        cmake) cmake_ok ;;
        ninja-build) command -v ninja >/dev/null ;;
        g++) command -v g++ >/dev/null ;;
        catch2) catch2_ok ;;
        *) command -v dpkg-query >/dev/null &&
            dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' ;;
    esac
}
# What to install where Debian's tools are missing.
wanted() {
    case "$1" in
        cmake) echo "CMake 3.25 or later (cmake)" ;;
        ninja-build) echo "Ninja (ninja)" ;;
        g++) echo "the GNU C++ compiler (g++), C++17" ;;
        catch2) echo "Catch2 2.13 or a later 2.x, with its CMake package (Catch2Config.cmake)" ;;
        *) echo "Debian 12's package $1" ;;
    esac
}

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
    echo "setup.sh: no apt-get here to install what is missing; install these with the system's own tools:" >&2
    for package in "${missing[@]}"; do
        echo "  - $(wanted "$package")" >&2
    done
    exit 1
fi

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
