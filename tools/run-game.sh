#!/usr/bin/env bash
# Runs the game beside the loopback stand-ins of its servers: the game server, the developer's server and
# the analytics collector listen on free loopback ports, the game is pointed at them (the collector through
# VANTOR_ADTRACK_URL, VANTOR_BI_UPLOAD_URL and VANTOR_MONITOR_URL, unless they are set), loopback counts as
# the network, and the stand-ins are stopped when the game exits, however it exits. The developer server
# keeps its accounts, orders and accepted charges beside the game's home (HOME.developer-server). A run
# with a frame count cannot wait for anyone to type: for it the demo account's login is stored in the
# game's defaults (unless a login is remembered there already), so it logs in at once. While the defaults
# cannot be read (left root's by a run with sudo) nothing is stored, as what is kept for them meanwhile
# would replace a login they hold once they read: the stand-in says so, goes on serving, and the run
# starts without the login. One game per home: on a home another game holds, it says so and exits with 1
# before it makes or starts anything; the game gets the hold from it (tools/hold-home.sh).
# RUN_GAME_LOGIN_HINT replaces the line that says how to log in, and RUN_GAME_REMEMBER_LOGIN=no stores no
# login for a counted run (the publisher build logs in with the publisher's account, not the developer
# server's, and its run script has the publisher's gateway store that login).
# usage: tools/run-game.sh BUILD_DIR [vantor options...]
set -u
build=${1:?usage: run-game.sh BUILD_DIR [vantor options...]}
shift

# The home vantor will use: --home among the options, else its own default.
home=${VANTOR_HOME:-${XDG_DATA_HOME:-${HOME:-/tmp}/.local/share}/vantor}
counted=no
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    if [ "${args[$i]}" = "--home" ] && [ $((i + 1)) -lt ${#args[@]} ]; then
        home=${args[$((i + 1))]}
    fi
    if [ "${args[$i]}" = "--frames" ]; then
        counted=yes
    fi
done
# One game per home: nothing is made or started while another game holds it.
source "$(dirname "$0")/hold-home.sh"
source "$(dirname "$0")/stop-standin.sh"
hold_home run-game "$home" || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-run.XXXXXX") || exit 1
standins=()
# All at once: one by one, each would wait for the one before it.
cleanup() {
    stop_standin "${standins[@]}"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

developer_data="${home%/}.developer-server"
mkdir -p "$developer_data" || exit 1
developer_options=(--data "$developer_data" --port-file "$work/developer")
if [ "$counted" = yes ] && [ "${RUN_GAME_REMEMBER_LOGIN:-yes}" != no ]; then
    developer_options+=(--remember-login "$home")
fi

# The stand-ins do not get the hold: one left running would keep the home held.
game_port_file="$work/game"
"$build/game_server_standin" --port 0 --port-file "$game_port_file" {HOLD_FD}>&- &
standins+=("$!")
"$build/developer_server_standin" "${developer_options[@]}" {HOLD_FD}>&- &
standins+=("$!")
"$build/analytics_collector_standin" --port-file "$work/collector" --monitor-port-file "$work/monitor" {HOLD_FD}>&- &
standins+=("$!")

# Each stand-in writes its port once it listens; give up after 10 s or when it died.
wait_port() {
    local file=$1 pid=$2
    for _ in $(seq 100); do
        if [ -s "$file" ]; then
            cat "$file"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    return 1
}
port=$(wait_port "$game_port_file" "${standins[0]}") || { echo "run-game: the game-server stand-in did not start" >&2; exit 1; }
developer=$(wait_port "$work/developer" "${standins[1]}") || { echo "run-game: the developer-server stand-in did not start" >&2; exit 1; }
collector=$(wait_port "$work/collector" "${standins[2]}") || { echo "run-game: the analytics-collector stand-in did not start" >&2; exit 1; }
monitor=$(cat "$work/monitor")

echo "${RUN_GAME_LOGIN_HINT:-run-game: log in as demo / demo, or register an account of your own}" >&2
VANTOR_NETWORK=${VANTOR_NETWORK:-wifi} \
    VANTOR_ADTRACK_URL=${VANTOR_ADTRACK_URL:-http://127.0.0.1:$collector} \
    VANTOR_BI_UPLOAD_URL=${VANTOR_BI_UPLOAD_URL:-http://127.0.0.1:$collector} \
    VANTOR_MONITOR_URL=${VANTOR_MONITOR_URL:-http://127.0.0.1:$monitor} \
    "$build/vantor" --server "127.0.0.1:$port" --developer-server "127.0.0.1:$developer" "$@"
