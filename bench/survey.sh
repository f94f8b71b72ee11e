#!/usr/bin/env bash
# Times a KORVAL survey, `korval --check '*.*'`, over a folder of T tables,
# each with 10 members (and its .PX), among N unrelated 8.3 files, against
# one `find` pass over the same folder (all its names, and the tables'
# alone).  Counts the folder listings of the survey (opendir and
# fdopendir, through the test fault library, KORVAL_BENCH_INTERPOSER) and
# gives its peak memory, also over the tables alone, so that what the
# other files cost shows.  Runs on a RAM-backed folder (KORVAL_BENCH_RAM),
# where a listing costs least and the members' reads weigh most, then on
# a disk's (KORVAL_BENCH_DISK), its pages cached.
#
#   bench/survey.sh [PROGRAM] [T] [N]    default: build/posix/korval 1000 100000
set -euo pipefail

program=$(realpath "${1:-build/posix/korval}")
tables=${2:-1000}
others=${3:-100000}
runs=5
ram_root=${KORVAL_BENCH_RAM:-/dev/shm}
disk_root=${KORVAL_BENCH_DISK:-$(pwd)/build}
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
run_find() { find "$1" -maxdepth 1; }
run_find_tables() { find "$1" -maxdepth 1 -iname '*.db'; }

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

printf '%-5s %-7s %-7s %10s %8s %8s %8s %8s %9s %9s\n' where tables others survey_ms \
    find_ms s/find tab_ms s/tab listings peak_kib
for where in ram disk; do
    root=$ram_root
    [ "$where" = disk ] && root=$disk_root
    folder="$root/korval-survey-$tables-$others"
    make_folder "$folder" "$tables" "$others"
    s=$(median_ms run_survey "$folder")
    f=$(median_ms run_find "$folder")
    t=$(median_ms run_find_tables "$folder")
    printf '%-5s %-7s %-7s %10s %8s %8s %8s %8s %9s %9s\n' "$where" "$tables" "$others" "$s" \
        "$f" "$(ratio "$s" "$f")" "$t" "$(ratio "$s" "$t")" "$(listings "$folder")" \
        "$(peak_kib "$folder")"
    rm -rf "$folder"
done
folder="$ram_root/korval-survey-$tables-0"
make_folder "$folder" "$tables" 0
printf '%-5s %-7s %-7s %10s %8s %8s %8s %8s %9s %9s\n' ram "$tables" 0 \
    "$(median_ms run_survey "$folder")" - - - - "$(listings "$folder")" "$(peak_kib "$folder")"
rm -rf "$folder"
