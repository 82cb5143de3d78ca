#!/usr/bin/env bash
# Configures a build tree with Ninja and the given -DNAME=VALUE options, unless its last configure finished
# with them: then there is nothing to do, as `cmake --build` runs cmake again by itself when a
# CMakeLists.txt (or a globbed source list) changed. `make run` thus reaches the build at once when nothing
# changed. A configure that failed (a missing package) or was cut off leaves a cache holding the options
# and no build.ninja, or one older than that cache: the next run configures again, so the tree recovers.
# usage: tools/configure-build.sh BUILD_DIR -DNAME=VALUE...
set -euo pipefail
build=${1:?usage: configure-build.sh BUILD_DIR -DNAME=VALUE...}
shift
root="${BASH_SOURCE[0]%/*}/.."

# Whether the last configure of $build finished, by Ninja with each option at its value. The cache is read
# with builtins: this runs before every `make run`.
current() {
    local cache="$build/CMakeCache.txt" line name value option
    [ -f "$cache" ] || return 1
    # cmake writes the cache before it generates, and build.ninja (anew each time) once it is done.
    [ -f "$build/build.ninja" ] && ! [ "$build/build.ninja" -ot "$cache" ] || return 1
    declare -A cached=()
    while IFS= read -r line; do
        case $line in
        '#'* | '//'* | '') ;;
        *=*)
            name=${line%%=*}
            cached[${name%%:*}]=${line#*=}
            ;;
        esac
    done < "$cache"
    [ "${cached[CMAKE_GENERATOR]:-}" = Ninja ] || return 1
    for option in "$@"; do
        case $option in
        -D*=*) ;;
        *) return 1 ;;
        esac
        name=${option#-D}
        value=${name#*=}
        name=${name%%=*}
        name=${name%%:*}
        [ "${cached[$name]-unset}" = "$value" ] && continue
        # A program named without a path (-DCMAKE_CXX_COMPILER=clang++) is cached with the path found.
        [[ $value != */* && ${cached[$name]-} == */* ]] && [ "$(command -v "$value")" = "${cached[$name]}" ] || return 1
    done
}

current "$@" && exit 0
echo "cmake -S . -B $build -G Ninja $*"
exec cmake -S "$root" -B "$build" -G Ninja "$@"
