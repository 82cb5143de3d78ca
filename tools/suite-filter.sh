#!/usr/bin/env bash
# Prints the --gtest_filter that selects every test of the named GoogleTest suites in a test program, and
# only those: a suite is the name its TEST, TEST_F, TEST_P, TYPED_TEST or TYPED_TEST_P lines give, whatever
# its tests are called in the program (Suite.Test, Prefix/Suite.Test/N, Suite/N.Test, Prefix/Suite/N.Test).
# A pattern cannot say that much: Suite/* would also take the instantiation Suite/Other.Test/N of another
# suite, so the filter names each of the program's suites that belong to the ones asked for. Fails, naming
# it, when a suite has no test in the program.
# usage: suite-filter.sh PROGRAM SUITE...
set -euo pipefail
program=${1:?usage: suite-filter.sh PROGRAM SUITE...}
shift
[ $# -gt 0 ] || { echo "usage: suite-filter.sh PROGRAM SUITE..." >&2; exit 2; }

listing=$("$program" --gtest_list_tests) || {
    echo "suite-filter.sh: $program --gtest_list_tests failed" >&2
    exit 1
}
# A suite line is the suite's name in the program and a '.', then, for a typed suite, a comment naming
# its type: the last part of the name is then the type's, the one before it the suite's.
printf '%s\n' "$listing" | awk -v program="$program" -v asked="$*" '
    BEGIN { split(asked, names, " "); for (i in names) wanted[names[i]] = 1 }
    /^[A-Za-z0-9_\/]+\.(  # TypeParam = .*)?$/ {
        full = substr($0, 1, index($0, ".") - 1)
        parts = split(full, part, "/")
        suite = (/# TypeParam = / && parts > 1) ? part[parts - 1] : part[parts]
        if (suite in wanted) {
            filter = filter (filter == "" ? "" : ":") full ".*"
            found[suite] = 1
        }
    }
    END {
        for (i = 1; i in names; i++) {
            if (!(names[i] in found)) {
                printf "suite-filter.sh: %s has no test of the suite %s\n", program, names[i] > "/dev/stderr"
                failed = 1
            }
        }
        if (failed) exit 1
        print filter
    }'
