#!/usr/bin/env bash
# cmake/UnityTestSources.cmake on the small test files of tests/fixtures/unity_batch/, with the real
# compiler and GoogleTest: a batch of a file whose last include stands in an extern "C" block and a plain
# file compiles, and every test the two define runs and passes; a batch that also holds a file with an
# include after its code is refused, naming that file, and no batch is written.
# usage: test_unity_test_sources.sh cmake/UnityTestSources.cmake FIXTURES_DIR CXX GTEST_LIBRARY...
set -euo pipefail
generator=${1:?usage: test_unity_test_sources.sh GENERATOR FIXTURES_DIR CXX GTEST_LIBRARY...}
fixtures=${2:?usage: test_unity_test_sources.sh GENERATOR FIXTURES_DIR CXX GTEST_LIBRARY...}
cxx=${3:?usage: test_unity_test_sources.sh GENERATOR FIXTURES_DIR CXX GTEST_LIBRARY...}
shift 3
fixtures=$(cd "$fixtures" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The tests a file defines, as Suite.Name, one a line.
defined() {
    sed -n 's/^TEST(\([A-Za-z0-9_]*\), *\([A-Za-z0-9_]*\)).*/\1.\2/p' "$@" | sort
}

handled=("$fixtures/extern_c_head.cpp" "$fixtures/plain.cpp")
if ! cmake -D "OUT=$work/handled.cpp" -D "SOURCES=${handled[0]}|${handled[1]}" -P "$generator" \
    > "$work/out" 2>&1; then
    fail "the batch of an extern \"C\" head and a plain file was refused: $(cat "$work/out")"
elif ! "$cxx" -std=c++17 -Wno-subobject-linkage -o "$work/handled" "$work/handled.cpp" "$@" -pthread \
    > "$work/out" 2>&1; then
    fail "the batch of an extern \"C\" head and a plain file does not compile: $(cat "$work/out")"
else
    "$work/handled" > "$work/out" 2>&1 || fail "a test of the batch failed: $(cat "$work/out")"
    ran=$(sed -n 's/^\[       OK \] \([A-Za-z0-9_.]*\) .*/\1/p' "$work/out" | sort)
    [ -n "$ran" ] && [ "$ran" = "$(defined "${handled[@]}")" ] ||
        fail "the tests that passed are not those the files define:"$'\n'"$ran"$'\n'"$(cat "$work/out")"
fi

refused=$fixtures/include_after_code.cpp
if cmake -D "OUT=$work/refused.cpp" -D "SOURCES=${handled[0]}|$refused|${handled[1]}" -P "$generator" \
    > "$work/out" 2>&1; then
    fail "the batch with an include after code was written"
else
    grep -q "$refused:[0-9]*:" "$work/out" || fail "the refusal does not name $refused: $(cat "$work/out")"
    [ ! -e "$work/refused.cpp" ] || fail "the refused batch was written all the same"
fi

[ "$failures" = 0 ] || exit 1
echo "UnityTestSources.cmake: every test of the batch ran; the file with an include after code was refused"
