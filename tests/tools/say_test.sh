#!/usr/bin/env bash
# ttsengine-say and ttsengine-normalize as a user runs them, on the built-in voices of the build.
# Arguments: ttsengine-say, ttsengine-normalize, the voices/ directory. Skips (77) without voices.
set -uo pipefail
say=$1
normalize=$2
voices=$3
[ -f "$voices/mandarin.acoustic" ] || { echo "skipped: no built-in voices in $voices"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # description, then a command that must succeed
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
# A WAV whose RIFF and data sizes match its length, and nothing else in the stream.
whole_wav() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
ok = len(b) >= 44 and b[:4] == b'RIFF' and b[8:16] == b'WAVEfmt '
ok = ok and struct.unpack('<I', b[4:8])[0] == len(b) - 8 and struct.unpack('<I', b[40:44])[0] == len(b) - 44
sys.exit(0 if ok and len(b) > 44 else 1)
PY
}

# -o - writes the WAV and only the WAV to standard output. Quiet by default: nothing on standard error.
"$say" -o - "你好" >"$work/stdout.wav" 2>"$work/err"
check "-o - writes a whole WAV to standard output" whole_wav "$work/stdout.wav"
check "no file named -" test ! -e ./-
check "quiet by default: nothing on standard error" test "$(wc -l <"$work/err")" = 0
# --verbose gives the library's progress lines, on standard error and without colour codes in a file;
# the trained Mandarin voice gets no placeholder note.
"$say" --verbose -o - "你好" >"$work/verbose.wav" 2>"$work/err"
check "--verbose still speaks" whole_wav "$work/verbose.wav"
check "--verbose: the library's lines are on standard error" grep -q "^src/wrapper/" "$work/err"
check "no colour codes when standard error is a file" bash -c "! grep -q $'\033' '$work/err'"
check "the trained Mandarin voice is not called a placeholder" \
  bash -c "! grep -q 'does not sound like speech' '$work/err'"
# --quiet is still accepted, also after --verbose (the last one counts).
"$say" --verbose --quiet -o "$work/quiet.wav" "你好" 2>"$work/err"
check "--quiet after --verbose silences the library" test "$(wc -l <"$work/err")" = 0
check "--quiet still speaks" whole_wav "$work/quiet.wav"
# A bad option: one line naming it and a pointer to --help, status 2, not the whole usage.
"$say" --no-such-option "你好" >"$work/out" 2>"$work/err"
status=$?
check "a bad option gives status 2" test $status = 2
check "a bad option: two lines on standard error" test "$(wc -l <"$work/err")" = 2
check "a bad option is named" grep -qx "ttsengine-say: unknown option --no-such-option" "$work/err"
check "a bad option points to --help" bash -c "tail -n 1 '$work/err' | grep -q -- '--help'"
check "a bad option does not print the usage" bash -c "! grep -q 'usage:' '$work/err'"
"$say" --speed 9 "你好" 2>"$work/err"
check "a bad value gives status 2" test $? = 2
check "a bad value is named" grep -qx "ttsengine-say: --speed takes a number from 0.7 to 1.3" "$work/err"
# A voice that cannot be opened is an error on standard error even when quiet.
printf 'junk' >"$work/bad.front"
"$say" --front "$work/bad.front" --acoustic "$work/bad.front" -o "$work/bad.wav" "你好" 2>"$work/err"
check "an unopenable voice gives status 1" test $? = 1
check "an unopenable voice is reported once, pointing to --verbose" \
  grep -qx "ttsengine-say: cannot open the voice from .* (--verbose shows the library's reasons)" "$work/err"
# A seeded voice (the Korean one: no Korean speech to train it on) says so once, and says nothing else.
if [ -f "$voices/korean.front" ]; then
  "$say" --lang k -o "$work/seeded.wav" "안녕하세요" 2>"$work/err"
  check "a seeded voice says it does not sound like speech, once and alone" \
    test "$(grep -c "^ttsengine-say: .*does not sound like speech$" "$work/err")" = 1 -a "$(wc -l <"$work/err")" = 1
else
  echo "skipped the seeded voice's note: no korean.front in $voices"
fi
# The trained Japanese voice speaks without the placeholder note.
if [ -f "$voices/japanese.front" ]; then
  "$say" --lang j -o "$work/japanese.wav" "今日は良い天気ですね。" 2>"$work/err"
  check "the trained Japanese voice speaks" whole_wav "$work/japanese.wav"
  check "the trained Japanese voice is not called a placeholder" \
    bash -c "! grep -q 'does not sound like speech' '$work/err'"
else
  echo "skipped the trained Japanese voice: no japanese.front in $voices"
fi

# Several text arguments are one text joined with blanks; -- ends the options.
lang=c
[ -f "$voices/english-hmm.acoustic" ] && lang=e  # the HMM voice speaks the same samples every run
"$say" --lang $lang -o "$work/joined.wav" hello world 2>/dev/null
"$say" --lang $lang -o "$work/one.wav" "hello world" 2>/dev/null
"$say" --lang $lang -o "$work/dashes.wav" -- hello world 2>/dev/null
if [ $lang = e ]; then
  check "hello world as two arguments" cmp -s "$work/joined.wav" "$work/one.wav"
  check "text after --" cmp -s "$work/dashes.wav" "$work/one.wav"
  # The HMM voice takes no volume: the samples stay, and the program says so.
  "$say" --lang e --volume 0.5 -o "$work/volume.wav" "hello world" 2>"$work/err"
  check "--volume leaves the HMM voice's samples" cmp -s "$work/volume.wav" "$work/one.wav"
  check "--volume on the HMM voice is reported" grep -q "^ttsengine-say: --volume has no effect on an HMM voice$" "$work/err"
  # The engine's own warning at a high speed is one of the library's lines (or none).
  "$say" --verbose --lang e --speed 1.3 -o "$work/fast.wav" "The quick brown fox jumps over the lazy dog." 2>"$work/err"
  check "no bare engine warning lines" bash -c "! grep -q '^Warning' '$work/err'"
else
  check "hello world as two arguments" cmp -s <(head -c 44 "$work/joined.wav") <(head -c 44 "$work/one.wav")
fi

# --version and --list-voices.
check "--version" bash -c "'$say' --version | grep -qx 'ttsengine-say [0-9.]* (kernel 20190221)'"
"$say" --list-voices >"$work/list"
check "--list-voices names the Mandarin voice as a trained neural voice" \
  grep -q "^mandarin	c (Mandarin)	neural	trained	.*/mandarin.acoustic$" "$work/list"
if [ -f "$voices/korean.front" ]; then
  check "--list-voices names the Korean voice as a seeded neural voice" \
    grep -q "^korean	k (Korean)	neural	seeded placeholder	.*/korean.acoustic$" "$work/list"
fi
if [ -f "$voices/japanese.front" ]; then
  check "--list-voices names the Japanese voice as a trained neural voice" \
    grep -q "^japanese	j (Japanese)	neural	trained	.*/japanese.acoustic$" "$work/list"
fi
if [ -f "$voices/english-hmm.acoustic" ]; then
  check "--list-voices names the English HMM voice as trained" \
    grep -q "^english-hmm	e (English)	HMM	trained	.*/english-hmm.acoustic$" "$work/list"
fi

# ttsengine-normalize takes its text as arguments as well as on standard input.
check "ttsengine-normalize TEXT" test "$("$normalize" 3.5 kg 2>/dev/null)" = "$(echo "3.5 kg" | "$normalize" 2>/dev/null)"
check "ttsengine-normalize TEXT reads something" test -n "$("$normalize" 2024年 2>/dev/null)"

[ $failures -eq 0 ] || exit 1
echo "ttsengine-say and ttsengine-normalize behave"
