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
# The installed program finds its library and its voices without help, and never the build tree's.
"$work/prefix/bin/ttsengine-say" --help >/dev/null
voices="$work/prefix/share/ttsengine/voices"
test -f "$voices/mandarin.front" && test -f "$voices/mandarin.acoustic"
"$work/prefix/bin/ttsengine-say" --list-voices | grep -q "^mandarin	c (Mandarin)	neural	trained	$work/prefix/bin/../share/ttsengine/voices/mandarin.acoustic$"
"$work/prefix/bin/ttsengine-say" -o "$work/hello.wav" "你好" 2>/dev/null
test "$(head -c 4 "$work/hello.wav")" = RIFF
# Standard output gets the same WAV (the neural voice's noise differs from run to run; its length does not).
"$work/prefix/bin/ttsengine-say" -o - "你好" 2>/dev/null >"$work/stdout.wav"
cmp -s <(head -c 44 "$work/stdout.wav") <(head -c 44 "$work/hello.wav")
echo "installed into a scratch prefix, built two hosts against it and spoke from it"
