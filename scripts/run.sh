#!/usr/bin/env bash
# The main job: builds tesk_core_test natively and runs it, showing Catch2's report. It builds
# the launcher too, so that the README's next commands (the install, the launcher's example)
# find both programs. Arguments are passed to the test program (for example "[text]" or
# --reporter compact).
set -euo pipefail
cd "$(dirname "$0")/.."
# Installs only what this job needs (scripts/setup.sh main); scripts/test.sh installs the rest,
# and its configure of the same preset asks for every tool of the suite again.
scripts/setup.sh main
cmake --preset linux -DTESK_REQUIRE_TEST_TOOLS=OFF
cmake --build --preset linux --target tesk_core_test velmarith_win_console
exec build/linux/tesk_core/test/tesk_core_test "$@"
