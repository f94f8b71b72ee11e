#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 600) side by side, starting
# from its committed corpus, and prints each target's executions and
# findings.  New inputs go to build/fuzz/long/TARGET; anything that failed
# goes to build/fuzz/long/findings, to be added to fuzz/corpus/TARGET
# once it is fixed.
#
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_split_argument fuzz_command_tail fuzz_dos_name fuzz_read_listing >/dev/null

out=build/fuzz/long
findings=$out/findings
mkdir -p "$findings"
targets=(split_argument command_tail dos_name read_listing)
for t in "${targets[@]}"; do
    mkdir -p "$out/$t"
    build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=5 -print_final_stats=1 \
        -artifact_prefix="$findings/$t-" "$out/$t" "fuzz/corpus/$t" >"$out/$t.log" 2>&1 &
done
status=0
wait || status=$?

printf '%-16s %14s %10s %9s\n' target executions exec/s findings
for t in "${targets[@]}"; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/$t.log" | tail -1)
    found=$(find "$findings" -name "$t-*" | wc -l)
    printf '%-16s %14s %10s %9s\n' "$t" "${runs:-?}" "${rate:-?}" "$found"
done
exit "$status"
