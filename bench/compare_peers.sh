#!/usr/bin/env bash
# Process start to WAV written, as a new user runs it: ttsengine-say against Debian's flite and espeak-ng
# on the same short sentences in the same run, pinned to one core. Prints the median wall time of each
# program and ours divided by each peer's. A peer that is not installed is named and skipped. With a
# second build directory (an earlier revision built the same way, reading the same voices) its
# ttsengine-say runs in the same loop, so that before and after are measured in one run.
#
#   bash bench/compare_peers.sh [BUILD_DIR] [RUNS] [CORE] [BEFORE_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
RUNS=${2:-15}
CORE=${3:-3}
BEFORE=${4:-}
SAY="$BUILD_DIR/tools/say/ttsengine-say"
[ -x "$SAY" ] || { echo "compare_peers: $SAY is not built" >&2; exit 1; }
BEFORE_SAY=""
if [ -n "$BEFORE" ]; then
  BEFORE_SAY="$BEFORE/tools/say/ttsengine-say"
  [ -x "$BEFORE_SAY" ] || { echo "compare_peers: $BEFORE_SAY is not built" >&2; exit 1; }
fi
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
PIN=()
command -v taskset >/dev/null 2>&1 && PIN=(taskset -c "$CORE")

ENGLISH="It is a nice day today."
MANDARIN="今天天气很好。"

# Median wall time in seconds of RUNS runs of the command.
median() {
  local times=()
  for ((i = 0; i < RUNS; i++)); do
    local t0 t1
    t0=$(date +%s.%N)
    "${PIN[@]}" "$@" >/dev/null 2>&1 || { echo "failed"; return; }
    t1=$(date +%s.%N)
    times+=("$(echo "$t1 - $t0" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.4f\n", m}'
}

row() {  # label ours peer
  local ratio="-"
  if [ "$3" != "-" ] && [ "$3" != "failed" ] && [ "$2" != "failed" ]; then ratio=$(echo "$2 / $3" | bc -l | xargs printf '%.2f'); fi
  printf '%-44s %8s s %8s s %8s\n' "$1" "$2" "$3" "$ratio"
}

printf '%-44s %10s %10s %8s\n' "sentence, peer" "ours" "peer" "ratio"
ours_e=$(median "$SAY" --lang e -o "$OUT/ours_e.wav" "$ENGLISH")
ours_c=$(median "$SAY" --lang c -o "$OUT/ours_c.wav" "$MANDARIN")
if command -v flite >/dev/null 2>&1; then
  row "English, flite -voice slt" "$ours_e" "$(median flite -voice slt -t "$ENGLISH" -o "$OUT/flite.wav")"
else
  echo "flite: not installed (Debian package flite), skipped"
fi
if command -v espeak-ng >/dev/null 2>&1; then
  row "English, espeak-ng" "$ours_e" "$(median espeak-ng -w "$OUT/espeak_e.wav" "$ENGLISH")"
  row "Mandarin, espeak-ng -v cmn" "$ours_c" "$(median espeak-ng -v cmn -w "$OUT/espeak_c.wav" "$MANDARIN")"
else
  echo "espeak-ng: not installed (Debian package espeak-ng), skipped"
fi
printf '%-44s %8s s\n' "Mandarin, ours alone" "$ours_c"
if [ -n "$BEFORE_SAY" ]; then
  row "English, ours against $BEFORE" "$ours_e" "$(median "$BEFORE_SAY" --lang e -o "$OUT/before_e.wav" "$ENGLISH")"
  row "Mandarin, ours against $BEFORE" "$ours_c" "$(median "$BEFORE_SAY" --lang c -o "$OUT/before_c.wav" "$MANDARIN")"
fi
