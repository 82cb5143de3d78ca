#!/usr/bin/env bash
# tools/suite-filter.sh on a small test program of its own (tests/fixtures/suite_filter), built with the
# real compiler and GoogleTest: the filter it prints for suite names runs every test of those suites,
# plain, value-parameterised, typed or type-parameterised, and none of the suites beside them whose names
# hold theirs or whose instantiations are named after them; a name with no test fails, named.
# usage: test_suite_filter.sh tools/suite-filter.sh FIXTURE_CPP CXX GTEST_LIBRARY...
set -euo pipefail
script=${1:?usage: test_suite_filter.sh SCRIPT FIXTURE_CPP CXX GTEST_LIBRARY...}
fixture=${2:?usage: test_suite_filter.sh SCRIPT FIXTURE_CPP CXX GTEST_LIBRARY...}
cxx=${3:?usage: test_suite_filter.sh SCRIPT FIXTURE_CPP CXX GTEST_LIBRARY...}
shift 3
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
"$cxx" -std=c++17 -o "$work/suites" "$fixture" "$@" -pthread

# check NAMES TESTS: the filter for the suite names runs exactly the tests named.
check() {
    local names=$1 expected ran
    expected=$(printf '%s\n' $2 | sort)
    if ! filter=$(bash "$script" "$work/suites" $names 2> "$work/err"); then
        fail "$names: no filter: $(cat "$work/err")"
        return
    fi
    "$work/suites" "--gtest_filter=$filter" > "$work/out" 2>&1 || fail "$names: a test failed: $(cat "$work/out")"
    ran=$(sed -n 's/^\[       OK \] \([^ ]*\) .*/\1/p' "$work/out" | sort)
    [ "$ran" = "$expected" ] || fail "$names: --gtest_filter=$filter ran"$'\n'"$ran"$'\n'"not"$'\n'"$expected"
}

check Plain "Plain.Runs"
check Valued "Few/Valued.Runs/0 Few/Valued.Runs/1 Typed/Valued.Runs/0"
check Typed "Typed/0.Runs Typed/1.Runs"
check TypeParameterised "Some/TypeParameterised/0.Runs Some/TypeParameterised/1.Runs
  Valued/TypeParameterised/0.Runs Valued/TypeParameterised/1.Runs"
check "PlainTwo Typed" "PlainTwo.Runs Typed/0.Runs Typed/1.Runs"

if bash "$script" "$work/suites" Plain Runs > "$work/out" 2> "$work/err"; then
    fail "a name with no test gave the filter $(cat "$work/out")"
else
    grep -q 'no test of the suite Runs$' "$work/err" || fail "the refusal does not name the suite: $(cat "$work/err")"
fi

[ "$failures" = 0 ] || exit 1
echo "suite-filter.sh: each kind of suite ran whole and alone; a name with no test was refused"
