#!/usr/bin/env bash
# Times each bulk job as interleaved pairs: the program's benchmark of the job (one process, its
# iterations' mean), then the sqlite3 shell's script of the same job (run_shell_jobs.sh, one run),
# alternated `pairs` times, so that both sides meet the same load. Prints every pair and the medians
# of wall and CPU time of each side and of their ratios.
#   bench/shell/pair_with_program.sh [build folder] [pairs] [job …]
# The program runs as the windows run it (QL_BENCH_LONG_RUN=1: the run pulse armed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
pairs=${2:-3}
shift $(( $# > 2 ? 2 : $# )) || true
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(export_by_number import_by_number region_import_whole append_all delete_all_but_one)

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

for job in "${jobs[@]}"; do
    case $job in
        export_by_number) program=bench_exchange filter='BM_ExportAllByNumber/' ;;
        import_by_number) program=bench_exchange filter='BM_ImportAllByNumber/' ;;
        region_import_whole) program=bench_exchange filter='BM_ImportRegionWhole/' ;;
        append_all) program=bench_maintenance filter='BM_AppendAll_Program/' ;;
        delete_all_but_one) program=bench_maintenance filter='BM_DeleteAllButOne_Program/' ;;
        *) echo "unknown job $job" >&2; exit 1 ;;
    esac
    pw=() pc=() sw=() sc=() rw=() rc=()
    for ((i = 1; i <= pairs; i++)); do
        # The console line: name, wall time, unit, CPU time, unit, … (ms per iteration)
        line=$(QL_BENCH_LONG_RUN=1 "$build/bench/$program" --benchmark_filter="$filter" 2>/dev/null |
               grep -F "$filter" | head -1)
        p_wall=$(awk '{print $2}' <<< "$line")
        p_cpu=$(awk '{print $4}' <<< "$line")
        [ -n "$p_wall" ] || { echo "$job: the program's benchmark gave no time" >&2; exit 1; }
        shell=$("$here/run_shell_jobs.sh" "$build" 1 "$job" | tail -1)
        s_wall=$(sed -E 's/.*: ([0-9.]+) ms wall.*/\1/' <<< "$shell")
        s_cpu=$(sed -E 's/.* ([0-9.]+) ms CPU.*/\1/' <<< "$shell")
        pw+=("$p_wall") pc+=("$p_cpu") sw+=("$s_wall") sc+=("$s_cpu")
        rw+=("$(awk -v a="$p_wall" -v b="$s_wall" 'BEGIN {printf "%.3f", a / b}')")
        rc+=("$(awk -v a="$p_cpu" -v b="$s_cpu" 'BEGIN {printf "%.3f", a / b}')")
        echo "$job pair $i: program $p_wall ms wall / $p_cpu ms CPU, shell $s_wall / $s_cpu ms," \
             "ratio ${rw[-1]} wall / ${rc[-1]} CPU (load $(cut -d' ' -f1 /proc/loadavg))"
    done
    echo "$job medians of $pairs pairs: program $(printf '%s\n' "${pw[@]}" | median) / $(printf '%s\n' "${pc[@]}" | median) ms," \
         "shell $(printf '%s\n' "${sw[@]}" | median) / $(printf '%s\n' "${sc[@]}" | median) ms," \
         "ratio $(printf '%s\n' "${rw[@]}" | median) wall / $(printf '%s\n' "${rc[@]}" | median) CPU"
done
