#!/usr/bin/env bash
# cmake/UnityTestSources.cmake on the small test files of tests/fixtures/unity_batch/, with the real
# compiler and GoogleTest: one batch of the files of every shape it takes (an extern "C" head, includes
# spelled out, #pragma and #error lines or an #if 0 group among the includes, a byte-order mark, "#include"
# in a raw string and a comment) compiles without a warning, and every test they define runs and passes; a
# batch that also holds a file it refuses (code or a directive before an include, a named namespace, an
# include within the code's braces) is not written, and the refusal names the file, the line, why and what
# to do, and the list of the test files compiled alone (cmake/UnityTestAlone.cmake). On a small project
# with the batches of cmake/VantorTargets.cmake, a test file the batcher refuses stops the build until it is
# on that list; then it compiles alone, and its tests run beside the batch's.
# usage: test_unity_test_sources.sh cmake/UnityTestSources.cmake FIXTURES_DIR CXX GTEST_LIBRARY...
set -euo pipefail
generator=${1:?usage: test_unity_test_sources.sh GENERATOR FIXTURES_DIR CXX GTEST_LIBRARY...}
fixtures=${2:?usage: test_unity_test_sources.sh GENERATOR FIXTURES_DIR CXX GTEST_LIBRARY...}
cxx=${3:?usage: test_unity_test_sources.sh GENERATOR FIXTURES_DIR CXX GTEST_LIBRARY...}
shift 3
fixtures=$(cd "$fixtures" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# The tests a file defines, as Suite.Name, one a line.
defined() {
    sed -n 's/^TEST(\([A-Za-z0-9_]*\), *\([A-Za-z0-9_]*\)).*/\1.\2/p' "$@" | sort
}

# generate OUT FILE...: the batch of the files.
generate() {
    local out=$1
    shift
    cmake -D "OUT=$out" -D "SOURCES=$(IFS='|'; echo "$*")" -P "$generator"
}

handled=()
for shape in extern_c_head spelled_includes pragma_head plain if_zero_head byte_order_mark include_in_text; do
    handled+=("$fixtures/$shape.cpp")
done
if ! generate "$work/handled.cpp" "${handled[@]}" > "$work/out" 2>&1; then
    fail "the batch of the files of every shape taken was refused: $(cat "$work/out")"
elif ! "$cxx" -std=c++17 -Wall -Wextra -Werror -Wno-subobject-linkage -o "$work/handled" "$work/handled.cpp" \
    "$@" -pthread > "$work/out" 2>&1; then
    fail "the batch of the files of every shape taken does not compile: $(cat "$work/out")"
else
    "$work/handled" > "$work/out" 2>&1 || fail "a test of the batch failed: $(cat "$work/out")"
    ran=$(sed -n 's/^\[       OK \] \([A-Za-z0-9_.]*\) .*/\1/p' "$work/out" | sort)
    [ -n "$ran" ] && [ "$ran" = "$(defined "${handled[@]}")" ] ||
        fail "the tests that passed are not those the files define:"$'\n'"$ran"$'\n'"$(cat "$work/out")"
fi

# refused FILE LINE ADVICE: a batch holding the file is refused at that line of it, with that advice and
# the way to keep the file out of the batches.
refused() {
    local file=$fixtures/$1 line=$2 advice=$3
    if generate "$work/refused.cpp" "$fixtures/plain.cpp" "$file" > "$work/out" 2>&1; then
        fail "the batch with $1 was written"
        return
    fi
    tr -s ' \n' ' ' < "$work/out" > "$work/message"
    grep -qF "$file:$line:" "$work/message" || fail "the refusal does not name $file:$line: $(cat "$work/out")"
    grep -qF "$advice" "$work/message" || fail "the refusal of $1 does not say \"$advice\": $(cat "$work/out")"
    grep -qF "name it in cmake/UnityTestAlone.cmake" "$work/message" ||
        fail "the refusal of $1 does not say how to keep the file out of the batches: $(cat "$work/out")"
    [ ! -e "$work/refused.cpp" ] || fail "the batch with $1 was written all the same"
}
refused include_after_code.cpp 5 "Move the #include lines up"
refused macro_before_include.cpp 5 "Set it after the includes"
refused named_namespace.cpp 5 "Use its names qualified"
refused data_include.cpp 8 "includes a file within the code's braces"

# A project of two test files the batcher takes and one it refuses, its tree's cmake/ the repository's.
project=$work/project
mkdir -p "$project/t"
ln -s "$(cd "$(dirname "$generator")" && pwd)" "$project/cmake"
cp "$fixtures"/*.h "$fixtures"/*.inc "$project/t/"
for shape in plain extern_c_head data_include; do
    cp "$fixtures/$shape.cpp" "$project/t/test_$shape.cpp"
done
cat > "$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(alone CXX)
set(CMAKE_CXX_STANDARD 17)
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)
include(VantorTargets)
set(VANTOR_UNITY_TEST_BATCH 12)
set(VANTOR_UNITY_TEST_ALONE ${ALONE})
file(GLOB sources ${PROJECT_SOURCE_DIR}/t/*.cpp)
vantor_unity_tests(alone sources)
add_executable(alone ${sources})
target_link_libraries(alone PRIVATE ${GTEST} pthread)
CMAKE
gtest=$(IFS=';'; echo "$*")

# build ALONE: configures and builds the project with that list of files compiled alone.
build() {
    cmake -S "$project" -B "$work/build" -G Ninja "-DCMAKE_CXX_COMPILER=$cxx" "-DGTEST=$gtest" "-DALONE=$1" \
        > "$work/out" 2>&1 && cmake --build "$work/build" >> "$work/out" 2>&1
}
if build ""; then
    fail "the project built with test_data_include.cpp in a batch"
else
    tr -s ' \n' ' ' < "$work/out" > "$work/message"
    grep -qF "$project/t/test_data_include.cpp:8:" "$work/message" && grep -qF "cmake/UnityTestAlone.cmake" \
        "$work/message" || fail "the build's refusal does not name the file and the list: $(cat "$work/out")"
fi
if ! build "t/test_data_include.cpp"; then
    fail "the project with test_data_include.cpp on the list did not build: $(cat "$work/out")"
else
    "$work/build/alone" > "$work/out" 2>&1 || fail "a test of the project failed: $(cat "$work/out")"
    ran=$(sed -n 's/^\[       OK \] \([A-Za-z0-9_.]*\) .*/\1/p' "$work/out" | sort)
    [ "$ran" = "$(defined "$project"/t/test_*.cpp)" ] ||
        fail "the project's tests that passed are not those its files define:"$'\n'"$ran"$'\n'"$(cat "$work/out")"
    if grep -qF "test_data_include.cpp" "$work/build/unity/"*.cpp; then
        fail "test_data_include.cpp, on the list, is in a batch all the same"
    fi
fi

[ "$failures" = 0 ] || exit 1
echo "UnityTestSources.cmake: every test of the batch ran; the files it cannot take were refused, named;" \
    "one on the list of those compiled alone compiled alone and ran"
