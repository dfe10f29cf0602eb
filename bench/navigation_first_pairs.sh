#!/bin/bash
# The first build of each whole-table list in a new process, beside the bare query in a new process
# of its own, in interleaved pairs so that both meet the same load. Each process runs one build
# (one iteration) and prints its CPU time; a line per pair gives the program's, the bare query's and
# their ratio. Further binaries (an older build, say) run in the same rounds, their times after the
# first's, each divided by the same bare query.
#
#   bench/navigation_first_pairs.sh ROUNDS BENCH_NAVIGATION [OTHER_BENCH_NAVIGATION...]
#   QL_BENCH_REGS=300000 bench/navigation_first_pairs.sh 5 build/bench/bench_navigation
set -euo pipefail
rounds=$1
shift
export QT_QPA_PLATFORM=offscreen
cpu_ms() {
    "$@" --benchmark_min_time=0.00001 2>/dev/null | awk '/^BM_/ { v = $4; if ($5 == "us") v /= 1000; if ($5 == "s") v *= 1000; print v }'
}
for round in $(seq 1 "$rounds"); do
    for mode in RegNoList AllRegNoList MiningAreaTree; do
        bare=$(cpu_ms "$1" --benchmark_filter="BM_BareQueryFirst_${mode}\$")
        line="$round $mode bare $bare ms"
        for bin in "$@"; do
            built=$(cpu_ms "$bin" --benchmark_filter="BM_NavigationFirst_${mode}\$")
            line="$line | $built ms $(awk -v a="$built" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')"
        done
        echo "$line"
    done
done
