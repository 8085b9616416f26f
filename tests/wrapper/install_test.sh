#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds a host program against it through the CMake
# package and through pkg-config. Arguments: build directory, source directory of the consumer.
set -euo pipefail
build=$1
consumer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -f "$work/prefix/include/ttsengine.h"
test -x "$work/prefix/bin/ttsengine-say"
libdir=$(ls -d "$work"/prefix/lib*/ | head -n 1)
PKG_CONFIG_PATH="$libdir/pkgconfig" cmake -S "$consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH="$libdir" "$work/consumer/consumer_cmake"
LD_LIBRARY_PATH="$libdir" "$work/consumer/consumer_pkgconfig"
# The installed program finds its library without help.
"$work/prefix/bin/ttsengine-say" --help >/dev/null
