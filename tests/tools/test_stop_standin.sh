#!/usr/bin/env bash
# tools/stop-standin.sh, with which the run scripts end their stand-ins: one that stops on SIGTERM is
# reaped at once and quietly; one that ignores it is killed after the bounded wait, said in one line, and
# the script goes on; a process already gone is no error.
# usage: test_stop_standin.sh tools/stop-standin.sh
set -uo pipefail
source "${1:?usage: test_stop_standin.sh STOP_STANDIN_SH}"
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Until the child has become `sleep`, it is a copy of this shell, whose end on SIGTERM would run this
# script's EXIT trap.
started() {
    local comm
    for _ in $(seq 500); do
        { read -r comm < "/proc/$1/comm"; } 2> /dev/null && [ "$comm" = sleep ] && return 0
        sleep 0.01
    done
    fail "process $1 never became sleep"
}

sleep 60 &
pid=$!
started "$pid"
stop_standin "$pid" 2> "$work/err"
kill -0 "$pid" 2> /dev/null && fail "a stand-in that stops on SIGTERM is still there"
[ -s "$work/err" ] && fail "a stand-in that stopped is reported: $(cat "$work/err")"

# SIGTERM ignored, as a stand-in that misses its stop.
bash -c 'trap "" TERM; exec sleep 60' &
pid=$!
started "$pid"
start=$SECONDS
stop_standin "$pid" 2> "$work/err"
kill -0 "$pid" 2> /dev/null && fail "a stand-in that ignores SIGTERM is still there"
grep -q "process $pid did not stop within 5 s of SIGTERM: killed" "$work/err" ||
    fail "no word of the kill: $(cat "$work/err")"
[ $((SECONDS - start)) -le 30 ] || fail "the wait was not bounded: $((SECONDS - start)) s"

sleep 0 &
pid=$!
wait "$pid"
stop_standin "$pid" 2> "$work/err" || fail "a process already reaped fails the stop"

[ "$failures" = 0 ] || exit 1
echo "stop-standin: all cases pass"
