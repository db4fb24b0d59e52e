#!/usr/bin/env bash
# Builds everything and runs every test: Linux native, then Windows (MinGW-w64) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --workflow --preset linux
cmake --workflow --preset windows
# The native suite under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails.
cmake --workflow --preset asan
# Each libFuzzer target for a bounded time from its seed corpus (TESK_FUZZ_SECONDS each).
cmake --workflow --preset fuzz
echo "All test runs passed: Linux native and Windows under Wine."
