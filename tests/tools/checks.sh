# Sourced by the shell tests beside it: `work`, a scratch folder removed when the test ends, and
# `fail MESSAGE`, which reports a failed check and counts it in `failures`; the test ends with
# `[ "$failures" = 0 ] || exit 1`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
