# Sourced by the run scripts. stop_standin PID: asks a stand-in the script started to stop (SIGTERM), waits
# for it up to 5 s, then kills it and reaps it. A stand-in that misses its stop (or hangs while stopping)
# must not keep the script, and whoever waits for it, waiting for ever.
stop_standin() {
    local pid=$1 tenths=50 stat
    kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    while [ "$tenths" -gt 0 ]; do
        # Ended once it is gone or a zombie waiting to be reaped (state Z, after the name in parentheses).
        { read -r stat < "/proc/$pid/stat"; } 2>/dev/null || break
        stat=${stat##*) }
        [ "${stat%% *}" = Z ] && break
        sleep 0.1
        tenths=$((tenths - 1))
    done
    if [ "$tenths" -eq 0 ]; then
        echo "stop_standin: process $pid did not stop within 5 s of SIGTERM: killed" >&2
        kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    return 0
}
