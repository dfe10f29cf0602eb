#!/usr/bin/env bash
# Runs the tests that drive windows, long runs or child processes many times at once beside a CPU
# load, so that a test that depends on the machine's speed shows itself. Each must pass every time.
#
# usage (after a build):  scripts/stress-tests.sh [REPEATS] [PARALLEL] [LOADERS]
#   REPEATS   runs of each test, until one fails (default 20)
#   PARALLEL  tests at once (default 16)
#   LOADERS   busy processes beside them (default: one per core)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
repeats=${1:-20}
parallel=${2:-16}
loaders=${3:-$(nproc)}
[ -d "$top/build" ] || { echo "no build/: build first (./test or cmake --build build)" >&2; exit 2; }

tests='^(DataCheckLinkTest|LongRunTest|RunTransactionTest|ListInFrontTest|ViewerFront|ReaderProgramFailures'
tests+='|UpgradeRunTest|CheckerWindowsTest|RegionCodeWindowsTest|DataDeleteTest|DataModificationTest)\.'

busy=()
stop_load() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true; }
trap stop_load EXIT
for _ in $(seq "$loaders"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done

cd "$top/build"
QT_QPA_PLATFORM=offscreen QL_REQUIRE_REAL_X=1 \
  ctest -R "$tests" --repeat "until-fail:$repeats" -j "$parallel" --timeout 300 --output-on-failure
