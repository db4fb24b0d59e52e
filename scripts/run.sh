#!/usr/bin/env bash
# The main job: builds tesk_core_test natively and runs it, showing Catch2's report.
# Arguments are passed to the test program (for example "[text]" or --reporter compact).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset linux
cmake --build --preset linux --target tesk_core_test
exec build/linux/tesk_core/test/tesk_core_test "$@"
