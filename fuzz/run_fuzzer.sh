#!/bin/sh
# Runs a libFuzzer program for a bounded time from the committed seed corpus:
#   run_fuzzer.sh FUZZER SECONDS SEED_CORPUS WORK_DIR
# New inputs go to WORK_DIR/corpus, never into the committed seeds; a finding is saved under
# WORK_DIR/artifacts and fails the run. Copy it into the seed corpus to keep it as a regression case.
set -eu
fuzzer=$1 seconds=$2 seeds=$3 work=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds" 2>"$work/log" || status=$?
tail -n 40 "$work/log"
executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
echo "$(basename "$fuzzer"): ${executed:-?} executions in ${seconds} s, $(ls "$work/artifacts" | wc -l) findings"
exit "${status:-0}"
