#!/usr/bin/env bash
# Installs the Debian packages the client needs to build, run and test.
# Idempotent: when every package is already installed it only checks and returns, and while nothing changed
# since such a check it does not even look.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-dev lld
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the fixture generators of tools/ (some tests run them)
  python3
  # GL: Mesa's EGL and GLES 2.0 (llvmpipe for headless runs), GLFW for a window, Xvfb for a virtual display
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglfw3-dev xvfb xauth libxtst6 libx11-dev
  # text rendering
  libpango1.0-dev libcairo2-dev libfontconfig-dev libfribidi-dev
  # images, compression, data formats
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev zlib1g-dev libminizip-dev libtinyxml2-dev uthash-dev
  rapidjson-dev libjsoncpp-dev
  # network and crypto: HTTP client, loopback test servers, DES and MD5
  libcurl4-openssl-dev libcpp-httplib-dev nettle-dev
  # audio: OpenAL Soft and libsndfile (WAV, Ogg, FLAC, MP3)
  libopenal-dev libsndfile1-dev
  # scripts: LuaJIT and the tolua++ runtime and generator
  libluajit-5.1-dev libtolua++5.1-dev
  # fonts: a CJK-capable sans (the game's texts are Chinese), a Latin sans, colour emoji, and Sinhala and
  # Hangul with conjoining jamo, which no font above holds
  fonts-wqy-zenhei fonts-dejavu-core fonts-noto-color-emoji fonts-lklug-sinhala fonts-unfonts-core fontconfig
  # web views: the browser engine (GTK 3 port) and the sandbox its web processes run in
  libwebkit2gtk-4.1-dev bubblewrap xdg-dbus-proxy
)

# Nothing to do while the package list is the one of the last check that found everything installed and
# dpkg's database has not changed since (any install or removal changes its time): `make run` starts at
# once. The stamp holds the list and has the database's time as it was before that check; it is tested
# with builtins only, so the quick way starts no process.
stamp="${BASH_SOURCE[0]%/*}/../.cache/install-deps.stamp"
status_file=/var/lib/dpkg/status
if [ -f "$stamp" ] && [ -f "$status_file" ] && ! [ "$status_file" -nt "$stamp" ] &&
  IFS= read -r checked < "$stamp" && [ "$checked" = "${packages[*]}" ]; then
  exit 0
fi
next_stamp=
if mkdir -p "${stamp%/*}" 2>/dev/null && printf '%s\n' "${packages[*]}" > "$stamp.tmp-$$" 2>/dev/null &&
  touch -r "$status_file" "$stamp.tmp-$$" 2>/dev/null; then
  next_stamp="$stamp.tmp-$$"
fi

# One query for all: the installed ones answer "NAME install ok installed", an unknown name answers nothing.
declare -A installed=()
while read -r name state; do
  [ "$state" = "install ok installed" ] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ -z "$next_stamp" ] || mv -f "$next_stamp" "$stamp" 2>/dev/null || rm -f "$next_stamp"
  exit 0
fi
[ -z "$next_stamp" ] || rm -f "$next_stamp"

echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
