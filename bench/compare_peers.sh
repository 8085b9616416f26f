#!/usr/bin/env bash
# Process start to WAV written, as a new user runs it: ttsengine-say against Debian's flite and espeak-ng
# on the same short sentences in the same run, pinned to one core. The programs take turns, one run each
# per round, so that a load that comes and goes on a shared machine falls on all of them alike. Prints
# the median wall time of each program and ours divided by each peer's. A peer that is not installed is
# named and skipped. With a second build directory (an earlier revision built the same way, reading the
# same voices) its ttsengine-say takes its turn too, so that before and after are measured in one run.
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

# The programs, by name: the command line of each (words separated by tabs).
NAMES=(ours_e ours_c)
declare -A CMD=(
  [ours_e]="$SAY	--lang	e	-o	$OUT/ours_e.wav	$ENGLISH"
  [ours_c]="$SAY	--lang	c	-o	$OUT/ours_c.wav	$MANDARIN"
)
if [ -n "$BEFORE_SAY" ]; then
  NAMES+=(before_e before_c)
  CMD[before_e]="$BEFORE_SAY	--lang	e	-o	$OUT/before_e.wav	$ENGLISH"
  CMD[before_c]="$BEFORE_SAY	--lang	c	-o	$OUT/before_c.wav	$MANDARIN"
fi
if command -v flite >/dev/null 2>&1; then
  NAMES+=(flite)
  CMD[flite]="flite	-voice	slt	-t	$ENGLISH	-o	$OUT/flite.wav"
else
  echo "flite: not installed (Debian package flite), skipped"
fi
if command -v espeak-ng >/dev/null 2>&1; then
  NAMES+=(espeak_e espeak_c)
  CMD[espeak_e]="espeak-ng	-w	$OUT/espeak_e.wav	$ENGLISH"
  CMD[espeak_c]="espeak-ng	-v	cmn	-w	$OUT/espeak_c.wav	$MANDARIN"
else
  echo "espeak-ng: not installed (Debian package espeak-ng), skipped"
fi

# One run of the named program: its wall time in seconds appended to its file, or "failed".
run_once() {
  local args t0 t1
  IFS=$'\t' read -r -a args <<<"${CMD[$1]}"
  t0=$(date +%s.%N)
  if "${PIN[@]}" "${args[@]}" >/dev/null 2>&1; then
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l >>"$OUT/$1.times"
  else
    echo failed >>"$OUT/$1.times"
  fi
}
for ((i = 0; i < RUNS; i++)); do
  for name in "${NAMES[@]}"; do run_once "$name"; done
done

# Median wall time of the named program, "failed" when a run failed, "-" when it did not run.
median() {
  local f="$OUT/$1.times"
  [ -f "$f" ] || { echo "-"; return; }
  grep -q failed "$f" && { echo failed; return; }
  sort -g "$f" | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.4f\n", m}'
}

row() {  # label ours peer
  local ratio="-"
  if [ "$3" != "-" ] && [ "$3" != "failed" ] && [ "$2" != "failed" ]; then ratio=$(echo "$2 / $3" | bc -l | xargs printf '%.2f'); fi
  printf '%-44s %8s s %8s s %8s\n' "$1" "$2" "$3" "$ratio"
}

printf '%-44s %10s %10s %8s\n' "sentence, peer" "ours" "peer" "ratio"
ours_e=$(median ours_e)
ours_c=$(median ours_c)
[ -f "$OUT/flite.times" ] && row "English, flite -voice slt" "$ours_e" "$(median flite)"
if [ -f "$OUT/espeak_e.times" ]; then
  row "English, espeak-ng" "$ours_e" "$(median espeak_e)"
  row "Mandarin, espeak-ng -v cmn" "$ours_c" "$(median espeak_c)"
fi
printf '%-44s %8s s\n' "Mandarin, ours alone" "$ours_c"
if [ -n "$BEFORE_SAY" ]; then
  row "English, ours against $BEFORE" "$ours_e" "$(median before_e)"
  row "Mandarin, ours against $BEFORE" "$ours_c" "$(median before_c)"
fi
