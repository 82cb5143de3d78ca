#!/usr/bin/env bash
# Times the README's test command as a newcomer meets it: a fresh clone, an empty compiler cache, then
# `make test`. Prints the time of each phase (dependency install, sanitizer build, sanitizer tests, TSan
# build and suite) and the longest CTest entries, and exits 0 only when make test passed. Not a test: run it
# by hand, it takes a while.
#
# usage: bench/cold_make_test.sh [--rev REV] [--cpus LIST] [--jobs N] [--work DIR] [--keep]
#        bench/cold_make_test.sh --summary LOG
#   --rev REV      the commit to clone (default HEAD of this checkout)
#   --cpus LIST    run pinned to these CPUs (taskset -c LIST), e.g. 0,1 for a 2-core figure
#   --jobs N       make's JOBS (default: the number of CPUs it may use)
#   --work DIR     where the clone and its compiler cache go (default a new folder under /tmp)
#   --keep         keep the clone afterwards (its build trees and log)
#   --summary LOG  only the summary of an earlier run's log (make-test.log of a kept or failed run)
set -euo pipefail
export LC_ALL=C
root=$(cd "${BASH_SOURCE[0]%/*}/.." && pwd)
usage="usage: $0 [--rev REV] [--cpus LIST] [--jobs N] [--work DIR] [--keep] | --summary LOG"

# summary LOG TOTAL STATUS: the phases and the longest entries of the stamped log LOG of a make test that
# took TOTAL seconds and ended with STATUS; sets `status` to the run's and answers it (0 when it passed). Every pipe ends in a reader that takes
# its whole input: under pipefail, one that stops early (head) kills its writer with SIGPIPE once the
# output outgrows the pipe, and the script would end with 141 after a passing run.
summary() {
    local log=$1 total=$2
    status=$3
    grep -q 'Errors while running CTest\|\*\*\* \[' "$log" && status=1
    # The first stamp at which each phase's command shows.
    stamp_of() { awk -v pattern="^[0-9.]+ ($1)" '$0 ~ pattern { print $1; exit }' "$log"; }
    local asan_build asan_tests tsan
    asan_build=$(stamp_of 'cmake -S .* -B build-test|cmake --build build-test')
    asan_tests=$(stamp_of 'ctest --test-dir build-test')
    tsan=$(stamp_of 'cmake -S .* -B build-tsan|cmake --build build-tsan')
    span() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { printf "%6.0f s", b - a }' || printf '     - '; }
    printf '\n%-22s %s\n' "phase" "time"
    printf '%-22s %s\n' "install" "$(span 0 "${asan_build:-$total}")"
    printf '%-22s %s\n' "sanitizer build" "$(span "$asan_build" "${asan_tests:-$total}")"
    printf '%-22s %s\n' "sanitizer tests" "$(span "$asan_tests" "${tsan:-$total}")"
    printf '%-22s %s\n' "TSan build and suite" "$(span "$tsan" "$total")"
    printf '%-22s %s\n' "make test" "$(span 0 "$total")"

    echo
    echo "longest CTest entries:"
    grep -E 'Test +#[0-9]+: ' "$log" | sed -E 's/^[0-9.]+ +//' |
        sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' | sort -rn |
        awk 'NR <= 12 { printf "%8.1f s  %s\n", $1, $2 }'
    [ "$status" = 0 ] && echo "make test passed" || echo "make test FAILED (see $log)"
    return "$status"
}

rev=HEAD cpus= jobs= work= keep=
while [ $# -gt 0 ]; do
    case $1 in
    --rev) rev=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --summary)
        [ $# = 2 ] && [ -r "$2" ] || { echo "$usage" >&2; exit 2; }
        # The log's last stamp is the run's length.
        summary "$2" "$(awk 'END { print $1 + 0 }' "$2")" 0
        exit 0
        ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
[ -n "$jobs" ] || jobs=$("${pin[@]}" nproc)
[ -n "$work" ] || work=$(mktemp -d /tmp/vantor-cold.XXXXXX)
mkdir -p "$work"
# The clone goes afterwards unless kept, or unless make test failed (its log tells why).
[ -n "$keep" ] || trap '[ "${status:-1}" != 0 ] || rm -rf "$work"' EXIT

commit=$(git -C "$root" rev-parse "$rev")
git clone --quiet --no-hardlinks "$root" "$work/clone"
git -C "$work/clone" checkout --quiet --detach "$commit"
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"

# Each line of make's output is stamped with the seconds since the start; the phases begin at the commands
# make echoes for them.
log="$work/make-test.log"
# Seconds from the start to a time of $EPOCHREALTIME, to a tenth, with builtins only.
since() {
    local us=$(( (${1/./} - ${start/./}) / 100000 ))
    printf '%d.%d' $((us / 10)) $((us % 10))
}
echo "cold make test of ${commit:0:12} with JOBS=$jobs${cpus:+ on CPUs $cpus}; log: $log" >&2
start=$EPOCHREALTIME
status=0
(cd "$work/clone" && "${pin[@]}" make test JOBS="$jobs" 2>&1) |
    while IFS= read -r line; do
        now=$EPOCHREALTIME
        printf '%s %s\n' "$(since "$now")" "$line"
    done > "$log" || status=$?
total=$(since "$EPOCHREALTIME")
ccache_stats=$(ccache -s 2>/dev/null | awk 'tolower($0) ~ /hits|misses/ && n++ < 3' | tr -s ' ' | paste -sd';' || true)
[ -n "$ccache_stats" ] && echo "compiler cache: $ccache_stats"
summary "$log" "$total" "$status"
