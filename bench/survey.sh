#!/usr/bin/env bash
# Times a KORVAL survey, `korval --check '*.*'`, over a folder of T tables,
# each with 10 members (and its .PX), among N unrelated 8.3 files, against
# one `find` pass over the same folder.  Counts the folder listings of the
# survey (opendir and fdopendir, through the test fault library,
# KORVAL_BENCH_INTERPOSER) and gives its peak memory, also over the tables
# alone, so that what the other files cost shows.  Runs on a RAM-backed
# folder (KORVAL_BENCH_RAM).
#
#   bench/survey.sh [PROGRAM] [T] [N]    default: build/posix/korval 1000 100000
set -euo pipefail

program=$(realpath "${1:-build/posix/korval}")
tables=${2:-1000}
others=${3:-100000}
runs=5
ram_root=${KORVAL_BENCH_RAM:-/dev/shm}
interposer=$(realpath "${KORVAL_BENCH_INTERPOSER:-build/test/tests/libkorval_faults.so}")
members="F F1 F2 F3 R R1 R2 SET VAL F4"

make_folder() {   # folder T N
    local folder=$1 t=$2 n=$3
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" &&
        if [ "$n" -gt 0 ]; then seq -f "%08g" 1 "$n" | sed 's/$/.DAT/' | xargs touch; fi &&
        head -c 2048 /dev/urandom > table.bytes &&
        head -c 512 /dev/urandom > member.bytes &&
        for i in $(seq -f "%04g" 1 "$t"); do
            cp table.bytes "TAB$i.DB"
            cp member.bytes "TAB$i.PX"
            for m in $members; do cp member.bytes "TAB$i.$m"; done
        done &&
        rm table.bytes member.bytes)
}

now_ns() { date +%s%N; }

# Median wall time of a command, in milliseconds.
median_ms() {
    local times=() start
    for _ in $(seq 1 "$runs"); do
        start=$(now_ns)
        "$@" >/dev/null 2>&1 || true
        times+=($(( ($(now_ns) - start) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p" |
        awk '{ printf "%.1f", $1 / 1000 }'
}

run_survey() { (cd "$1" && "$program" --check '*.*'); }
run_find() { find "$1" -maxdepth 1 -iname '*.db'; }

listings() {
    local log
    log=$(mktemp)
    (cd "$1" && LD_PRELOAD=$interposer KORVAL_LISTING_LOG=$log "$program" --check '*.*' \
        >/dev/null 2>&1 || true)
    wc -l <"$log"
    rm -f "$log"
}

# Peak resident memory of one survey, in KiB (GNU time).
peak_kib() {
    (cd "$1" && /usr/bin/time -f %M "$program" --check '*.*' 2>&1 >/dev/null | tail -1)
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

folder="$ram_root/korval-survey-$tables-$others"
make_folder "$folder" "$tables" "$others"
s=$(median_ms run_survey "$folder")
f=$(median_ms run_find "$folder")
printf '%-7s %-7s %10s %8s %8s %9s %9s\n' tables others survey_ms find_ms s/find listings peak_kib
printf '%-7s %-7s %10s %8s %8s %9s %9s\n' "$tables" "$others" "$s" "$f" "$(ratio "$s" "$f")" \
    "$(listings "$folder")" "$(peak_kib "$folder")"
make_folder "$folder" "$tables" 0
printf '%-7s %-7s %10s %8s %8s %9s %9s\n' "$tables" 0 "$(median_ms run_survey "$folder")" \
    "$(median_ms run_find "$folder")" - "$(listings "$folder")" "$(peak_kib "$folder")"
rm -rf "$folder"
