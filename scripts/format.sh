#!/usr/bin/env bash
# Formats our C++ with clang-format (style in .clang-format), or with --check only reports
# files whose formatting differs and fails.
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."

# The formatted part of the tree.
paths=(fuzz tests/sweep win_console tests/launcher)

mapfile -t files < <(git ls-files -- "${paths[@]/%//*.cpp}" "${paths[@]/%//*.h}")
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run --Werror "${files[@]}"
    echo "clang-format: ${#files[@]} files formatted"
else
    clang-format -i "${files[@]}"
fi
