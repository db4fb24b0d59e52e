#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need, if any are missing.
# Non-interactive; uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake ninja-build g++ python3 git pkg-config
    catch2
    g++-mingw-w64-x86-64-posix wine wine64
    g++-aarch64-linux-gnu qemu-user
    valgrind clang libclang-rt-14-dev clang-tidy cppcheck clang-format clang-tools llvm
    libbenchmark-dev libglm-dev libeigen3-dev
    # The trigonometry's checks against MPFR; the RISC-V 64 build (run under qemu-user).
    libmpfr-dev g++-riscv64-linux-gnu
)

missing=()
for package in "${packages[@]}"; do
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
