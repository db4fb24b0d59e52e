#!/usr/bin/env bash
# Formats our C++ with clang-format (style in .clang-format), or with --check only reports
# files whose formatting differs and fails.
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh format

# All of our C++ but the two test units of tesk_core_test: Catch2 reports each assertion by its
# source text, so their spacing is part of the program's output.
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:tesk_core/test/matrix_test.cpp' ':!:tesk_core/test/text_test.cpp')
[ ${#files[@]} -gt 0 ] || { echo "format: no files listed (is git installed?)" >&2; exit 1; }
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run --Werror "${files[@]}"
    echo "clang-format: ${#files[@]} files checked, all formatted"
else
    clang-format -i "${files[@]}"
    echo "clang-format: ${#files[@]} files formatted"
fi
