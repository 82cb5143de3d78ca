#!/usr/bin/env bash
# Runs the loopback publisher-gateway stand-in by hand. Builds it when needed (build output goes to
# standard error), then prints its base URL as the first line of standard output and one line per
# request on standard error until Ctrl-C.
#   tools/run-gateway.sh [--demo [--data DIR]] [--routes FILE.json] [--pages DIR] [--port-file FILE]
# --demo serves the sample's publisher world (tools/publishergateway/PublisherDemo.h), kept across runs in
# DIR with --data, with the publisher's web pages at its root: `vantor --publisher-web-pages URL` (the
# address printed) shows them in the SDK's web screens. The routes file format is described in
# tools/publishergateway/GatewayScript.h; an example is tests/fixtures/vesk/gateway-routes.json.
# VANTOR_BUILD_DIR picks the build directory (default build-test, configured as `make test` does).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build-test}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON -DVANTOR_BENCH=OFF >&2
fi
cmake --build "$build" -j "${JOBS:-3}" --target publisher_gateway >&2
exec "$build/publisher_gateway" "$@"
