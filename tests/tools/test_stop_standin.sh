#!/usr/bin/env bash
# tools/stop-standin.sh, with which the run scripts end their stand-ins, all in one call: those that stop on
# SIGTERM are reaped together and quietly; one that ignores it is killed after the bounded wait, said in
# one line, and the caller goes on, `set -e` or not; a pid that is no running child of the caller is left
# alone.
# usage: test_stop_standin.sh tools/stop-standin.sh
set -uo pipefail
source "${1:?usage: test_stop_standin.sh STOP_STANDIN_SH}"
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# A stand-in of each kind the rows need, as its own program: it writes its ready file once its trap is set,
# a line to its log for every SIGTERM it hears, and to LOG.when the time (in microseconds) it heard each
# and the time it ended.
#   quick  ends at once on SIGTERM
#   slow   takes 1 s to end
#   three  ends with status 3
#   deaf   ignores SIGTERM
cat > "$work/standin" << 'EOF'
kind=$1 ready=$2 log=$3
if [ "$kind" = deaf ]; then
    trap '' TERM
    : > "$ready"
    exec sleep 60
fi
trap 'echo TERM >> "$log"; echo "heard ${EPOCHREALTIME//[!0-9]/}" >> "$log.when"; stopping=1' TERM
stopping=
sleep 60 &
nap=$!
: > "$ready"
while [ -z "$stopping" ] && kill -0 "$nap" 2> /dev/null; do
    wait "$nap"
done
[ "$kind" = slow ] && sleep 1
kill "$nap" 2> /dev/null
echo "ended ${EPOCHREALTIME//[!0-9]/}" >> "$log.when"
[ "$kind" = three ] && exit 3
exit 0
EOF

# ready N: waits for the ready file of stand-in N: until then it is a copy of this shell, or has not set
# its trap yet. N is the starting shell's pid, a count and the time, as each row starts its own in a shell
# of its own.
ready() {
    for _ in $(seq 1000); do
        [ -e "$work/ready$1" ] && return 0
        sleep 0.01
    done
    fail "stand-in $1 never became ready"
}
# started KIND [orphan]: starts one as a job of this shell (or, with `orphan`, by a shell that ends at once,
# so that its parent is someone else) and sets `pid` once it is ready.
count=0
declare -A logs=()
started() {
    count=$((count + 1))
    # The time too: a later row's subshell may be given an earlier one's pid on a busy machine, and would
    # find that one's ready file.
    local n=$BASHPID.$count.${EPOCHREALTIME//[!0-9]/}
    if [ "${2-}" = orphan ]; then
        pid=$(bash -c 'bash "$0" "$1" "$2" "$3" > /dev/null & echo $!' "$work/standin" "$1" "$work/ready$n" "$work/log$n")
    else
        bash "$work/standin" "$1" "$work/ready$n" "$work/log$n" &
        pid=$!
    fi
    logs[$pid]=$work/log$n
    ready "$n"
}
# terms PID: the SIGTERMs the stand-in of PID heard.
terms() {
    local lines=0
    [ -e "${logs[$1]}" ] && lines=$(wc -l < "${logs[$1]}")
    echo $((lines))
}
micros() {
    echo "${EPOCHREALTIME//[!0-9]/}"
}
seconds() {
    printf '%d.%02d' $(($1 / 1000000)) $(($1 % 1000000 / 10000))
}

# Each row: what it is, the stand-ins (`again` gives the one before once more), the call's least and most
# time in seconds (`-`: no bound), and `together` where the stand-ins' own times must show they were all
# asked before the first of them ended: a busy machine stretches the call's time however it was made, so
# only their order tells asking them all at once from asking one after another's end. Each runs under
# `set -euo pipefail`, as a careful run script would, and must go on after the call.
rows=(
    "three that stop on SIGTERM|quick quick quick|0|-|"
    "three that each take 1 s to stop|slow slow slow|1|-|together"
    "one that ignores SIGTERM beside one that stops and one that ends with status 3|quick deaf three|5|10|"
    "one that ignores SIGTERM, given twice|deaf again|5|10|"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name kinds least most together <<< "$row"
    rm -f "$work/deaf" "$work/started" "$work/took" "$work/err"
    (
        set -euo pipefail
        pids=()
        for kind in $kinds; do
            if [ "$kind" = again ]; then
                pids+=("$pid")
                continue
            fi
            started "$kind"
            pids+=("$pid")
            if [ "$kind" = deaf ]; then
                printf '%s ' "$pid" >> "$work/deaf"
            fi
            echo "$pid ${logs[$pid]}" >> "$work/started"
        done
        start=$(micros)
        stop_standin "${pids[@]}" 2> "$work/err"
        echo $(($(micros) - start)) > "$work/took"
        # Gone, and reaped by now: a zombie still answers kill -0.
        for pid in "${pids[@]}"; do
            if kill -0 "$pid" 2> /dev/null; then
                echo "process $pid is still there"
                kill -KILL "$pid"
            fi
        done
        echo "went on"
    ) > "$work/out"
    [ "$(cat "$work/out")" = "went on" ] || fail "$name: $(cat "$work/out") (\"went on\" is all the caller should say)"
    took=$(cat "$work/took" 2> /dev/null) || took=0
    echo "stop-standin: $name: $(seconds "$took") s"
    [ "$took" -ge $((least * 1000000)) ] || fail "$name: returned after $(seconds "$took") s, before $least s"
    [ "$most" = - ] || [ "$took" -le $((most * 1000000)) ] || fail "$name: returned after $(seconds "$took") s, over $most s"
    deaf=" $(cat "$work/deaf" 2> /dev/null) "
    last_heard=0 first_ended=
    while read -r pid log; do
        logs[$pid]=$log
        if [[ $deaf == *" $pid "* ]]; then
            [ "$(grep -c "^stop_standin: process $pid did not stop within 5 s of SIGTERM: killed$" "$work/err")" = 1 ] ||
                fail "$name: process $pid is not named once as killed: $(cat "$work/err")"
        else
            [ "$(terms "$pid")" = 1 ] || fail "$name: process $pid heard $(terms "$pid") SIGTERMs"
            heard=$(sed -n 's/^heard //p' "$log.when" 2> /dev/null)
            ended=$(sed -n 's/^ended //p' "$log.when" 2> /dev/null)
            if [ -z "$heard" ] || [ -z "$ended" ]; then
                fail "$name: process $pid did not record when it heard SIGTERM and when it ended"
                continue
            fi
            [ "$heard" -gt "$last_heard" ] && last_heard=$heard
            if [ -z "$first_ended" ] || [ "$ended" -lt "$first_ended" ]; then
                first_ended=$ended
            fi
        fi
    done < "$work/started"
    if [ -n "$together" ] && [ -n "$first_ended" ] && [ "$last_heard" -ge "$first_ended" ]; then
        fail "$name: a SIGTERM was heard $(seconds $((last_heard - first_ended))) s after the first of them ended"
    fi
    [ "$(wc -l < "$work/err")" = "$(wc -w <<< "$deaf")" ] || fail "$name: said more than the kills: $(cat "$work/err")"
done

# Bad input: no pid, a pid already reaped, a live process that is no child of the caller (as a pid reused
# after its reap is), and arguments that are no pid at all: empty, 0 and -1 (which kill would take for a
# process group, or every process it may signal), a word, and the caller's own shell. Each call is made
# under `set -euo pipefail`, once beside a stand-in of the caller's that it is not given, which must hear
# nothing, and once with no job running; the call leaves all alone, says nothing, returns at once (well
# within the 5 s it would wait for one it asked) and the caller goes on.
# Each row that needs a process that is no child starts its own: a stand-in ends by itself after its 60 s
# nap, and a loaded machine may take longer than that over the whole table.
inputs=("no pid" "a pid already reaped" "a process that is no child of the caller" "an empty argument" "0" "-1"
    "abc" "its shell's \$\$" "its own shell's \$BASHPID")
for input in "${inputs[@]}"; do
    for beside in "beside a job" "with no job running"; do
        (
            set -euo pipefail
            bystander=
            if [ "$beside" = "beside a job" ]; then
                started quick
                bystander=$pid
            fi
            case $input in
                "no pid") pids=() ;;
                "a pid already reaped")
                    sleep 0 &
                    pids=("$!")
                    wait "$!"
                    ;;
                "a process that is no child of the caller")
                    started quick orphan
                    orphan=$pid
                    pids=("$orphan")
                    ;;
                "an empty argument") pids=("") ;;
                "its shell's \$\$") pids=("$$") ;;
                "its own shell's \$BASHPID") pids=("$BASHPID") ;;
                *) pids=("$input") ;;
            esac
            start=$(micros)
            stop_standin "${pids[@]}" 2> "$work/err"
            took=$(($(micros) - start))
            if [ -s "$work/err" ]; then
                echo "said $(cat "$work/err")"
            fi
            if [ "$took" -ge 4000000 ]; then
                echo "returned after $(seconds "$took") s"
            fi
            if [ -n "$bystander" ]; then
                if [ "$(terms "$bystander")" != 0 ] || ! kill -0 "$bystander" 2> /dev/null; then
                    echo "the stand-in it was not given heard SIGTERM"
                fi
                stop_standin "$bystander"
            fi
            if [ -n "${orphan-}" ]; then
                if [ "$(terms "$orphan")" != 0 ] || ! kill -0 "$orphan" 2> /dev/null; then
                    echo "the process that is no child of the caller heard SIGTERM"
                fi
                # Not waited for: its new parent may leave it a zombie, which kill -0 still finds.
                kill "$orphan" 2> /dev/null || true
            fi
            echo "went on"
        ) > "$work/out"
        [ "$(cat "$work/out")" = "went on" ] ||
            fail "stop_standin given $input, $beside: $(cat "$work/out") (\"went on\" is all the caller should say)"
    done
done

[ "$failures" = 0 ] || exit 1
echo "stop-standin: all cases pass"
