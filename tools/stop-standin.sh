# Sourced by the run scripts. stop_standin PID...: asks the stand-ins the script started to stop (SIGTERM to
# each at once), waits for all of them together up to 5 s from the signals, kills those still running (a
# line each) and reaps them. A stand-in that misses its stop (or hangs while stopping) must not keep the
# script, and whoever waits for it, waiting for ever; nor may one that ended badly end a `set -e` caller
# before the others are stopped: it returns 0 whatever happened.
#
# Only a pid that `jobs -pr` lists, a running job of this very shell, is signalled or waited for: the shell
# reaps its children as they end, and a reaped stand-in's number may already be someone else's. The run
# scripts start their stand-ins with `&` in their own shell and stop them from its EXIT trap, so they are
# its jobs there. Anything else given (empty, 0, a word, a pid of no job) is passed over without a word.
stop_standin() {
    local pid running asked=() left=() still now deadline
    running=$(jobs -pr)
    running=" ${running//$'\n'/ } "
    for pid in "$@"; do
        # Matched as a whole number: an empty one would find the gap between the list's spaces.
        if [[ $pid =~ ^[1-9][0-9]*$ && $running == *" $pid "* ]]; then
            # Taken off the list, so a pid given twice is asked once.
            running=${running/" $pid "/ }
            asked+=("$pid")
            kill -TERM "$pid" 2> /dev/null || true
        fi
    done
    # The clock bounds the wait, not a count of naps: a nap on a busy machine takes longer than asked.
    now=${EPOCHREALTIME//[!0-9]/}
    deadline=$((now + 5000000))
    left=("${asked[@]}")
    while [ "${#left[@]}" -gt 0 ]; do
        running=$(jobs -pr)
        running=" ${running//$'\n'/ } "
        still=()
        for pid in "${left[@]}"; do
            if [[ $running == *" $pid "* ]]; then
                still+=("$pid")
            fi
        done
        left=("${still[@]}")
        now=${EPOCHREALTIME//[!0-9]/}
        if [ "${#left[@]}" -eq 0 ] || [ "$now" -ge "$deadline" ]; then
            break
        fi
        sleep 0.02 || true
    done
    for pid in "${left[@]}"; do
        echo "stop_standin: process $pid did not stop within 5 s of SIGTERM: killed" >&2
        kill -KILL "$pid" 2> /dev/null || true
    done
    for pid in "${asked[@]}"; do
        wait "$pid" 2> /dev/null || true
    done
    return 0
}
