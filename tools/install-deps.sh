#!/usr/bin/env bash
# Installs the Debian packages the client needs to build, run and test.
# Idempotent: when every package is already installed it only checks and returns.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the fixture generators of tools/ (some tests run them)
  python3
  # GL: Mesa's EGL and GLES 2.0 (llvmpipe for headless runs), GLFW for a window, Xvfb for a virtual display
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglfw3-dev xvfb xauth libxtst6 libx11-dev
  # text rendering
  libpango1.0-dev libcairo2-dev libfontconfig-dev
  # images, compression, data formats
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev zlib1g-dev libminizip-dev libtinyxml2-dev uthash-dev
  rapidjson-dev libjsoncpp-dev
  # network and crypto: HTTP client, loopback test servers, DES and MD5
  libcurl4-openssl-dev libcpp-httplib-dev nettle-dev
  # audio: OpenAL Soft and libsndfile (WAV, Ogg, FLAC, MP3)
  libopenal-dev libsndfile1-dev
  # scripts: LuaJIT and the tolua++ runtime and generator
  libluajit-5.1-dev libtolua++5.1-dev
  # fonts: a CJK-capable sans (the game's texts are Chinese) and a Latin sans
  fonts-wqy-zenhei fonts-dejavu-core fontconfig
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
