#!/usr/bin/env bash
# Times a KORVAL survey, `korval --check '*.*'`, against its floor
# (bench/survey_floor.cpp: one listing; open, fstat, read and close for each
# table and member; one 64 KiB buffer; the same lines), in paired runs (A B
# A B ...), over two folders: T tables of 10 members (and a .PX) among N
# unrelated 8.3 files, and 10 T tables of 2 members.  Each on a RAM-backed
# folder (KORVAL_BENCH_RAM), where a listing costs least and the reads weigh
# most, then on a disk's (KORVAL_BENCH_DISK), its pages cached.  For each it
# gives the median and range of both times and of their ratio pair by pair,
# the system calls for each file read (strace -c, over the tables and
# members), the survey's folder listings (through the test fault library,
# KORVAL_BENCH_INTERPOSER), its peak memory, and whether the two reports
# are the same.
#
#   bench/survey.sh [PROGRAM] [FLOOR] [T] [N]
#       default: build/test/korval build/test/bench/korval_survey_floor 1000 100000
set -euo pipefail

program=$(realpath "${1:-build/test/korval}")
floor=$(realpath "${2:-build/test/bench/korval_survey_floor}")
tables=${3:-1000}
others=${4:-100000}
runs=${KORVAL_BENCH_RUNS:-11}
ram_root=${KORVAL_BENCH_RAM:-/dev/shm}
disk_root=${KORVAL_BENCH_DISK:-$(pwd)/build}
interposer=$(realpath "${KORVAL_BENCH_INTERPOSER:-build/test/tests/libkorval_faults.so}")

# folder T MEMBERS N: T tables, each with the members named (extensions),
# among N unrelated files; tee writes one content to many files at once.
make_folder() {
    local folder=$1 t=$2 members=$3 n=$4
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" &&
        if [ "$n" -gt 0 ]; then seq -f "%08g.DAT" 1 "$n" | xargs touch; fi &&
        head -c 2048 /dev/urandom > ../table.bytes &&
        head -c 512 /dev/urandom > ../member.bytes &&
        seq -f "T%05g.DB" 1 "$t" | xargs sh -c 'exec tee "$@" <../table.bytes >/dev/null' - &&
        for m in $members; do
            seq -f "T%05g.$m" 1 "$t" | xargs sh -c 'exec tee "$@" <../member.bytes >/dev/null' -
        done &&
        rm ../table.bytes ../member.bytes)
}

now_ns() { date +%s%N; }

# Wall time of one run in the folder, in microseconds.
time_us() {
    local start
    start=$(now_ns)
    (cd "$1" && shift && "$@" >/dev/null 2>&1) || true
    echo $(( ($(now_ns) - start) / 1000 ))
}

# "median (min-max)" of the numbers on standard input, scaled by SCALE.
summary() {
    sort -g | awk -v scale="$1" '{ v[NR] = $1 / scale }
        END { printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# System calls for each table and member read: all the run's calls, over
# the tables and members of the folder (no unrelated file, no .PX).
calls_per_file() {
    local folder=$1 files
    shift
    files=$(find "$folder" -maxdepth 1 -type f ! -name '*.DAT' ! -name '*.PX' | wc -l)
    local log
    log=$(mktemp)
    (cd "$folder" && strace -c -f -o "$log" "$@" >/dev/null 2>&1) || true
    awk -v files="$files" '$NF == "total" { printf "%.2f", $4 / files }' "$log"
    rm -f "$log"
}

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

same_reports() {
    if cmp -s <(cd "$1" && "$program" --check '*.*') <(cd "$1" && "$floor"); then
        echo same
    else
        echo differ
    fi
}

row() { printf '%-5s %-8s %-16s %-16s %-18s %7s %7s %4s %8s %s\n' "$@"; }

row where folder survey_ms floor_ms survey/floor calls fcalls list peak_kib reports
for layout in "$tables:F F1 F2 F3 R R1 R2 SET VAL F4 PX:$others" "$((10 * tables)):F R:0"; do
    IFS=: read -r t members n <<<"$layout"
    for where in ram disk; do
        root=$ram_root
        [ "$where" = disk ] && root=$disk_root
        folder="$root/korval-survey-$t-$n"
        make_folder "$folder" "$t" "$members" "$n"
        survey=() bottom=() ratios=()
        for _ in $(seq 0 "$runs"); do   # the first pair warms the caches
            a=$(time_us "$folder" "$program" --check '*.*')
            b=$(time_us "$folder" "$floor")
            survey+=("$a") bottom+=("$b")
            ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')")
        done
        row "$where" "${t}x$(wc -w <<<"$members")+$n" \
            "$(printf '%s\n' "${survey[@]:1}" | summary 1000)" \
            "$(printf '%s\n' "${bottom[@]:1}" | summary 1000)" \
            "$(printf '%s\n' "${ratios[@]:1}" | summary 1)" \
            "$(calls_per_file "$folder" "$program" --check '*.*')" \
            "$(calls_per_file "$folder" "$floor")" \
            "$(listings "$folder")" "$(peak_kib "$folder")" "$(same_reports "$folder")"
        rm -rf "$folder"
    done
done
