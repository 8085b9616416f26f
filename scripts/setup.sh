#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the data tools need. Safe to run twice.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git xxd
  clang libclang-rt-14-dev libomp-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libopenblas-dev libopenblas-serial-dev libeigen3-dev darts libzstd-dev zstd libkissfft-dev
  python3 python3-numpy python3-torch
  opencc libopencc1.1
  sptk htsengine festvox-us-slt-hts
  pocketsphinx pocketsphinx-en-us sox
  fortunes fortunes-zh liblingua-en-tagger-perl flite espeak-ng
  mecab mecab-ipadic mecab-utils open-jtalk-mecab-naist-jdic libhangul-data
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
