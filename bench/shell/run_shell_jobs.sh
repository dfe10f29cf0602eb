#!/usr/bin/env bash
# Times the sqlite3 shell doing each bulk job of the benchmarks (the *.sql beside this script) on the
# generated databases, the files prepared outside the timing as the benchmarks prepare them. Each
# script does the program's job, not just its copy: the same pragmas, the backup before an import
# (written into the working folder), the same look-ups per number, the same list of numbers for a
# deletion. Prints each run's wall and CPU time (user + system of the shell) and the medians. For
# measuring only: the tests never need the sqlite3 program.
#   bench/shell/run_shell_jobs.sh [build folder] [runs] [job …]
# QL_BENCH_REGS picks the generated database as for the benchmarks (100000 unless set); run the
# benchmark programs once first so the files exist.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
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

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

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
    # The deletion's list: every 查明 number but the first, in number order, as the benchmark gives it.
    if [ "$job" = delete_all_but_one ]; then
        sqlite3 "$source" "SELECT \"登记号\" FROM \"登记\" WHERE substr(\"登记号\",1,1)='1' ORDER BY \"登记号\" LIMIT -1 OFFSET 1" \
            > "$work/numbers.txt"
    fi
    walls=() cpus=()
    for ((i = 1; i <= runs; i++)); do
        cp "$start" "$work/target.mdb"
        chmod u+w "$work/target.mdb"
        # The working folder holds the backup and the list; the checks' counts are not wanted.
        TIMEFORMAT='%3R %3U %3S'
        if ! t=$( { time (cd "$work" && sqlite3 -bail -cmd ".parameter set :source '$source'" target.mdb \
                          < "$here/$job.sql" >/dev/null 2>"$work/errors"); } 2>&1 ); then
            cat "$work/errors" >&2
            exit 1
        fi
        read -r real user sys <<< "$t"
        wall=$(awk -v r="$real" 'BEGIN {printf "%d", r * 1000}')
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%d", (u + s) * 1000}')
        walls+=("$wall")
        cpus+=("$cpu")
        echo "$job run $i: $wall ms wall, $cpu ms CPU"
    done
    echo "$job median of $runs: $(printf '%s\n' "${walls[@]}" | median) ms wall," \
         "$(printf '%s\n' "${cpus[@]}" | median) ms CPU"
done
