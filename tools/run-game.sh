#!/usr/bin/env bash
# Runs the game beside the game-server stand-in: the stand-in listens on a free loopback port, the game
# is pointed at it, and the stand-in is stopped when the game exits, however it exits.
# usage: tools/run-game.sh BUILD_DIR [vantor options...]
set -u
build=${1:?usage: run-game.sh BUILD_DIR [vantor options...]}
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-run.XXXXXX") || exit 1
standin=""
cleanup() {
    if [ -n "$standin" ]; then
        kill "$standin" 2>/dev/null
        wait "$standin" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$build/game_server_standin" --port 0 --port-file "$work/port" &
standin=$!

# The stand-in writes its port once it listens; give up after 10 s or when it died.
port=""
for _ in $(seq 100); do
    if [ -s "$work/port" ]; then
        port=$(cat "$work/port")
        break
    fi
    if ! kill -0 "$standin" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "run-game: the game-server stand-in did not start" >&2
    exit 1
fi

"$build/vantor" --server "127.0.0.1:$port" "$@"
