#!/usr/bin/env bash
# tools/configure-build.sh on a small project of its own, with the real cmake and Ninja: a tree whose
# configure failed, leaving a cache with the options and no build.ninja, is configured again by the next
# run and builds; so is one whose last configure failed after an earlier one finished; a tree whose last
# configure finished with the options asked for is left alone, with no cmake run.
# usage: test_configure_build.sh tools/configure-build.sh
set -euo pipefail
script=${1:?usage: test_configure_build.sh tools/configure-build.sh}
real_cmake=$(command -v cmake)
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# The script configures the project it sits in: a copy beside a project whose one package is missing while
# the file `missing` is there.
project=$work/project
tree=$work/project/build
mkdir -p "$project/tools" "$work/bin"
cp "$script" "$project/tools/configure-build.sh"
cat > "$project/CMakeLists.txt" << 'EOF'
cmake_minimum_required(VERSION 3.16)
project(probe LANGUAGES NONE)
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/missing")
  message(FATAL_ERROR "the package probe needs is missing")
endif()
add_custom_target(probe ALL COMMAND ${CMAKE_COMMAND} -E touch built)
EOF
# cmake as the script finds it, counting its runs.
cat > "$work/bin/cmake" << EOF
#!/bin/sh
echo run >> "$work/cmake-runs"
exec "$real_cmake" "\$@"
EOF
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH"
touch "$work/cmake-runs"

# step WHAT STATUS RUNS OPTION...: configure-build.sh on the tree with the options ends with STATUS, having
# run cmake RUNS times (0 or 1).
step() {
    local what=$1 status=$2 runs=$3 got=0 before after
    shift 3
    before=$(wc -l < "$work/cmake-runs")
    bash "$project/tools/configure-build.sh" "$tree" "$@" > "$work/out" 2>&1 || got=$?
    after=$(wc -l < "$work/cmake-runs")
    [ "$got" = "$status" ] || fail "$what: ended with $got, not $status"$'\n'"$(cat "$work/out")"
    [ $((after - before)) = "$runs" ] || fail "$what: cmake ran $((after - before)) times, not $runs"
}

# A first configure that fails leaves the cache with the option and no build.ninja, as the tree was found.
touch "$project/missing"
step "a first configure with a package missing" 1 1 -DPROBE_OPTION=ON
grep -q '^PROBE_OPTION:[A-Z]*=ON$' "$tree/CMakeCache.txt" || fail "the failed configure left no cache with the option"
[ ! -e "$tree/build.ninja" ] || fail "the failed configure left a build.ninja"

# The package is there now: the next run configures, and the tree builds.
rm "$project/missing"
step "the run after the failed configure" 0 1 -DPROBE_OPTION=ON
[ -f "$tree/build.ninja" ] || fail "no build.ninja after the configure"
cmake --build "$tree" > "$work/build-out" 2>&1 || fail "the tree does not build: $(cat "$work/build-out")"
[ -f "$tree/built" ] || fail "the build made nothing"

step "a current tree" 0 0 -DPROBE_OPTION=ON
step "another value of the option" 0 1 -DPROBE_OPTION=OFF

# A configure with the option changed fails after an earlier one finished: the cache holds the new value
# and the build.ninja is the earlier one's. The next run, the package back, configures again.
touch "$project/missing"
step "a configure with the option changed and a package missing" 1 1 -DPROBE_OPTION=ON
rm "$project/missing"
step "the run after the failed configure of a built tree" 0 1 -DPROBE_OPTION=ON
step "the tree configured again" 0 0 -DPROBE_OPTION=ON

[ "$failures" = 0 ] || exit 1
echo "configure-build.sh: every step as expected"
