#!/usr/bin/env bash
# Installs the Debian 12 packages that an entry point needs, if any are missing.
# Non-interactive; uses sudo when not run as root.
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

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
