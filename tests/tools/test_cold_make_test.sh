#!/usr/bin/env bash
# bench/cold_make_test.sh's summary of a make test log (--summary), on fake logs as its run stamps them, long
# enough that a reader stopping early would close its pipe while the writer still has output: after a
# passing run it exits 0 and names the longest entries, longest first; after a failing one it exits
# non-zero and says so.
# usage: test_cold_make_test.sh bench/cold_make_test.sh
set -uo pipefail
script=${1:?usage: test_cold_make_test.sh COLD_MAKE_TEST_SH}
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# fake_log FILE [LAST_LINE]: a stamped make test log: the sanitizer build from 10 s, its tests from 100 s,
# thousands of CTest entries (entry N took N/100 s, so the longest is the last), the TSan build from 900 s,
# and LAST_LINE at the end.
fake_log() {
    {
        echo "0.0 bash tools/install-deps.sh"
        echo "10.0 cmake --build build-test -j 8"
        echo "100.0 ctest --test-dir build-test -j 8 --output-on-failure --no-tests=error --timeout 600"
        awk 'BEGIN {
            for (n = 1; n <= 6000; ++n)
                printf "%d.0 %5d/6000 Test #%d: suite_tests:Suite%d .............   Passed   %d.%02d sec\n",
                    100 + n / 10, n, n, n, n / 100, n % 100
        }'
        echo "900.0 cmake --build build-tsan -j 8 --target extensions_tests"
        echo "1000.0 ${2-[  PASSED  ] 3 tests.}"
    } > "$1"
}

# run NAME LOG: the summary of LOG, its output in $work/NAME.out and its exit status in `code`.
run() {
    bash "$script" --summary "$2" > "$work/$1.out" 2>&1
    code=$?
}

fake_log "$work/passed.log"
run passed "$work/passed.log"
[ "$code" = 0 ] || fail "a passing run's summary exited $code: $(tail -n 5 "$work/passed.out")"
grep -q '^make test passed$' "$work/passed.out" || fail "a passing run is not said to have passed"
grep -qE '^sanitizer tests +800 s$' "$work/passed.out" || fail "the sanitizer tests' phase is not 800 s"
longest=$(grep -E '^ +[0-9.]+ s  suite_tests:' "$work/passed.out")
[ "$(head -n 1 <<< "$longest")" = "    60.0 s  suite_tests:Suite6000" ] ||
    fail "the longest entry is not named first: $(head -n 1 <<< "$longest")"
grep -q 'suite_tests:Suite5999$' <<< "$longest" || fail "the second longest entry is missing"

for row in "ctest failed|Errors while running CTest" "make failed|make: *** [Makefile:44: test-asan] Error 8"; do
    name=${row%%|*}
    fake_log "$work/failed.log" "${row#*|}"
    run failed "$work/failed.log"
    [ "$code" != 0 ] || fail "$name: the summary exited 0"
    grep -q '^make test FAILED' "$work/failed.out" || fail "$name: the run is not said to have failed"
    grep -q 'suite_tests:Suite6000$' "$work/failed.out" || fail "$name: no longest entries after a failure"
done

run missing "$work/no-such.log"
[ "$code" = 2 ] || fail "a missing log exited $code, not with the usage"

[ "$failures" = 0 ] || exit 1
