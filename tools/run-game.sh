#!/usr/bin/env bash
# Runs the game beside the loopback stand-ins of its servers: the game server and the developer's server
# listen on free loopback ports, the game is pointed at them, loopback counts as the network, and both
# stand-ins are stopped when the game exits, however it exits. The developer server keeps its accounts,
# orders and accepted charges beside the game's home (HOME.developer-server). A run with a frame count
# cannot wait for anyone to type: for it the demo account's login is stored in the game's defaults
# (unless a login is remembered there already), so it logs in at once.
# usage: tools/run-game.sh BUILD_DIR [vantor options...]
set -u
build=${1:?usage: run-game.sh BUILD_DIR [vantor options...]}
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-run.XXXXXX") || exit 1
standins=()
cleanup() {
    for pid in "${standins[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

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
developer_data="${home%/}.developer-server"
mkdir -p "$developer_data" || exit 1
developer_options=(--data "$developer_data" --port-file "$work/developer")
if [ "$counted" = yes ]; then
    developer_options+=(--remember-login "$home")
fi

game_port_file="$work/game"
"$build/game_server_standin" --port 0 --port-file "$game_port_file" &
standins+=("$!")
"$build/developer_server_standin" "${developer_options[@]}" &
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

VANTOR_NETWORK=${VANTOR_NETWORK:-wifi} "$build/vantor" --server "127.0.0.1:$port" \
    --developer-server "127.0.0.1:$developer" "$@"
