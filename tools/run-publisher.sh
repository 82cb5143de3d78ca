#!/usr/bin/env bash
# Runs the sample's publisher build: the same bundle with its publisher settings (the publisher SDK's
# adapter as platform delegate), beside the loopback stand-ins of the game server, the developer's server
# and the publisher's gateway with the sample's publisher world (demo account, registration, goods,
# order book with the payment company's cashier, customer service, and the publisher's web pages: the H5
# registration, the error page and the member site's user agreement). The gateway stops with the game and
# keeps its world (accounts, orders, work orders) beside the game's home (HOME.gateway), as the developer
# server keeps its own, so a payment the game journalled is still the gateway's order at the next start.
# Its line per request goes to HOME.gateway/requests.log (the run's, begun anew), not to the terminal,
# which keeps the game's lines and the registration's text messages.
# A run with a frame count cannot wait for anyone to type: for it the gateway stores the publisher demo
# account's login in the game's defaults (unless a login is remembered there already), so the publisher's
# automatic login takes it at once, on either channel. While the defaults cannot be read (left root's by a
# run with sudo) nothing is stored, as what is kept for them meanwhile would replace a login they hold once
# they read: the gateway says so, goes on serving, and the run starts without the login.
# usage: tools/run-publisher.sh BUILD_DIR [--app-store] [vantor options...]
#   --app-store   the App Store channel (the simulated in-app store) instead of the publisher's own
#                 channel (web cashier)
set -u
build=${1:?usage: run-publisher.sh BUILD_DIR [--app-store] [vantor options...]}
shift
root="$(cd "$(dirname "$0")/.." && pwd)"

plist="$root/sample/Info-publisher.plist"
args=()
# A home of its own: the publisher build's accounts and orders are not the developer build's.
home="${XDG_DATA_HOME:-${HOME:-/tmp}/.local/share}/vantor-publisher"
home_given=0
counted=no
previous=
for arg in "$@"; do
    case "$arg" in
        --app-store) plist="$root/sample/Info-appstore.plist" ;;
        *) args+=("$arg") ;;
    esac
    if [ "$arg" = "--frames" ]; then
        counted=yes
    fi
    if [ "$previous" = "--home" ]; then
        home=$arg
        home_given=1
    fi
    previous=$arg
done
if [ "$home_given" = 0 ]; then
    args+=(--home "$home")
fi
# One game per home: nothing is made or started while another game holds it; run-game.sh and the game
# take the hold over from here.
source "$root/tools/hold-home.sh"
source "$root/tools/stop-standin.sh"
hold_home run-publisher "$home" || exit 1
gateway_data="${home%/}.gateway"
mkdir -p "$gateway_data" || exit 1
gateway_log="$gateway_data/requests.log"
gateway_options=(--demo --data "$gateway_data" --request-log "$gateway_log")
if [ "$counted" = yes ]; then
    gateway_options+=(--remember-login "$home")
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-publisher.XXXXXX") || exit 1
gateway_pid=
cleanup() {
    if [ -n "$gateway_pid" ]; then
        stop_standin "$gateway_pid"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$build/publisher_gateway" "${gateway_options[@]}" --port-file "$work/gateway" > /dev/null {HOLD_FD}>&- &
gateway_pid=$!
for _ in $(seq 100); do
    [ -s "$work/gateway" ] && break
    kill -0 "$gateway_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/gateway" ] || { echo "run-publisher: the publisher-gateway stand-in did not start" >&2; exit 1; }
url="$(cat "$work/gateway")/"

# The login is the publisher's: the developer server's demo login is not stored in this home.
echo "run-publisher: the publisher gateway at $url logs its requests in $gateway_log" >&2
RUN_GAME_LOGIN_HINT="run-publisher: log in as vantor01 / play2024, or tap 一秒注册" \
    RUN_GAME_REMEMBER_LOGIN=no \
    bash "$root/tools/run-game.sh" "$build" --info-plist "$plist" \
    --publisher-gateway "$url" --publisher-billing "$url" \
    --publisher-test-gateway "$url" --publisher-test-billing "$url" --publisher-web-pages "$url" "${args[@]}"
