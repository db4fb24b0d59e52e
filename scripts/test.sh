#!/usr/bin/env bash
# Builds everything and runs every test: Linux native, then Windows (MinGW-w64) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --workflow --preset linux
cmake --workflow --preset windows
echo "All test runs passed: Linux native and Windows under Wine."
