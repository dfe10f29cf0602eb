#!/usr/bin/env bash
# Times the sqlite3 shell doing each bulk job of the benchmarks (the *.sql beside this script) on the
# generated databases, the files prepared outside the timing as the benchmarks prepare them. Prints
# each run and the median. For measuring only: the tests never need the sqlite3 program.
#   bench/shell/run_shell_jobs.sh [build folder] [runs] [job …]
# QL_BENCH_REGS picks the generated database as for the benchmarks (100000 unless set); run the
# benchmark programs once first so the files exist.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${2:-3}
shift $(( $# > 2 ? 2 : $# )) || true
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(export_by_number import_by_number region_import_whole append_all delete_all_but_one)
regs=${QL_BENCH_REGS:-100000}
template=$build/bin/djk.sys
data=$build/bench-data/reg$regs.mdb
kinds=$build/bench-data/reg$regs-kinds.mdb
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed (apt-get install sqlite3)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for job in "${jobs[@]}"; do
    # What the job starts from and which file it reads.
    case $job in
        export_by_number|import_by_number) start=$template source=$data ;;
        region_import_whole) start=$data source=$data ;;
        append_all) start=$template source=$kinds ;;
        delete_all_but_one) start=$data source=$data ;;
        *) echo "unknown job $job" >&2; exit 1 ;;
    esac
    [ -f "$start" ] && [ -f "$source" ] || { echo "missing $start or $source" >&2; exit 1; }
    times=()
    for ((i = 1; i <= runs; i++)); do
        cp "$start" "$work/target.mdb"
        chmod u+w "$work/target.mdb"
        t0=$(date +%s%N)
        sqlite3 -bail -cmd ".parameter set :source '$source'" "$work/target.mdb" < "$here/$job.sql"
        t1=$(date +%s%N)
        ms=$(( (t1 - t0) / 1000000 ))
        times+=("$ms")
        echo "$job run $i: $ms ms"
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}')
    echo "$job median of $runs: $median ms"
done
