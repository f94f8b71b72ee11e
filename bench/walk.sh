#!/usr/bin/env bash
# Times a KORVAL walk over CUST.* in folders of N unrelated 8.3 files plus a
# 32-member family, against one `find -iname` pass over the same folder,
# against the shell loop a user would otherwise write (the shell expands
# CUST.F* CUST.R* CUST.SET CUST.VAL itself, then dd stamps one member at a
# time), and against a dd loop over the 32 names known beforehand.  Counts
# the folder listings of each (opendir and fdopendir, through the test
# fault library, KORVAL_BENCH_INTERPOSER).  Runs on a RAM-backed folder so the per-member flush to the disk
# does not dominate, then once on a real disk to show the flush cost.
#
#   bench/walk.sh [PROGRAM] [N ...]     default: build/posix/korval 1000 10000 100000
#
# Also gives the peak memory of a walk; try N = 1000000 for a big folder.
set -euo pipefail

program=$(realpath "${1:-build/posix/korval}")
shift || true
sizes=("${@:-1000 10000 100000}")
read -r -a sizes <<<"${sizes[*]}"
runs=5
ram_root=${KORVAL_BENCH_RAM:-/dev/shm}
disk_root=${KORVAL_BENCH_DISK:-$(pwd)/build}
interposer=$(realpath "${KORVAL_BENCH_INTERPOSER:-build/test/tests/libkorval_faults.so}")

members() {
    echo CUST.F CUST.R CUST.SET CUST.VAL
    for i in $(seq 1 15); do echo "CUST.F$i"; done
    for i in $(seq 1 13); do echo "CUST.R$i"; done
}

make_folder() {   # folder N
    local folder=$1 n=$2
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" &&
        seq -f "%08g" 1 "$n" | sed 's/$/.DAT/' | xargs touch &&
        head -c 2048 /dev/urandom > CUST.DB &&
        head -c 1024 /dev/urandom > CUST.PX &&
        for m in $(members); do head -c 512 /dev/urandom > "$m"; done)
}

now_ns() { date +%s%N; }

# Median wall time of a command, in milliseconds.
median_ms() {
    local times=() start
    for _ in $(seq 1 "$runs"); do
        start=$(now_ns)
        "$@" >/dev/null 2>&1
        times+=($(( ($(now_ns) - start) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p" |
        awk '{ printf "%.1f", $1 / 1000 }'
}

run_korval() { (cd "$1" && echo Y | "$program" 'CUST.*'); }

# Peak resident memory of one KORVAL walk, in KiB (GNU time).
peak_kib() {
    (cd "$1" && echo Y | /usr/bin/time -f %M "$program" 'CUST.*' 2>&1 >/dev/null | tail -1)
}
run_find() { find "$1" -maxdepth 1 -iname 'cust.*'; }
run_shell_loop() {
    (cd "$1" &&
        dd if=CUST.DB of=match.byte bs=1 skip=46 count=1 status=none &&
        for f in CUST.F* CUST.R* CUST.SET CUST.VAL; do
            dd if=match.byte of="$f" bs=1 count=1 conv=notrunc status=none
        done &&
        rm -f match.byte)
}
run_dd_loop() {
    (cd "$1" &&
        dd if=CUST.DB of=match.byte bs=1 skip=46 count=1 status=none &&
        for m in $(members); do
            dd if=match.byte of="$m" bs=1 count=1 conv=notrunc status=none
        done &&
        rm -f match.byte)
}

# Folder listings of one run of a command (a shell function run in bash).
listings() {
    local log
    log=$(mktemp)
    program=$program LD_PRELOAD=$interposer KORVAL_LISTING_LOG=$log bash -c "$(declare -f "$1" members); $1 '$2'" \
        >/dev/null 2>&1
    wc -l <"$log"
    rm -f "$log"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-6s %-8s %10s %8s %10s %8s %9s %9s %13s %9s\n' where files korval_ms find_ms shell_ms dd_ms \
    k/find k/shell listings:k/f/s peak_kib
for n in "${sizes[@]}"; do
    folder="$ram_root/korval-bench-$n"
    make_folder "$folder" "$n"
    k=$(median_ms run_korval "$folder")
    f=$(median_ms run_find "$folder")
    s=$(median_ms run_shell_loop "$folder")
    d=$(median_ms run_dd_loop "$folder")
    counts="$(listings run_korval "$folder")/$(listings run_find "$folder")/$(listings run_shell_loop "$folder")"
    printf '%-6s %-8s %10s %8s %10s %8s %9s %9s %13s %9s\n' ram "$n" "$k" "$f" "$s" "$d" \
        "$(ratio "$k" "$f")" "$(ratio "$k" "$s")" "$counts" "$(peak_kib "$folder")"
    rm -rf "$folder"
done

folder="$disk_root/korval-bench-disk"
make_folder "$folder" 1000
k=$(median_ms run_korval "$folder")
d=$(median_ms run_dd_loop "$folder")
printf '%-6s %-8s %10s %8s %10s %8s\n' disk 1000 "$k" - - "$d"
rm -rf "$folder"
