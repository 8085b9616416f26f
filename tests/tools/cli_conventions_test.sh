#!/usr/bin/env bash
# Every command-line program: --help prints its usage on standard output and exits 0; an unknown option
# prints the usage on standard error and exits 2 (ttsengine-morph keeps its analyser's one error line
# and status 1; ttsengine-say prints one line and a pointer to --help instead of the usage); neither
# writes a file, so no option is ever taken for a file name.
# Arguments: NAME=PROGRAM pairs.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
problem() {
  echo "$1: $2"
  failures=$((failures + 1))
}
for pair in "$@"; do
  name=${pair%%=*}
  program=${pair#*=}
  bad_status=2
  [ "$name" = ttsengine-morph ] && bad_status=1
  for args in "--help" "-h" "--no-such-option" "OUT --no-such-option"; do
    dir="$work/$name.$(echo "$args" | tr -c 'a-zA-Z0-9' _)"
    mkdir -p "$dir"
    # shellcheck disable=SC2086
    (cd "$dir" && "$program" $args </dev/null >"$work/out" 2>"$work/err")
    status=$?
    case $args in
      --help | -h)
        [ $status -eq 0 ] || problem "$name $args" "status $status, not 0"
        grep -qi "usage:" "$work/out" || problem "$name $args" "no usage on standard output"
        [ -s "$work/err" ] && problem "$name $args" "wrote to standard error: $(head -n 1 "$work/err")"
        ;;
      *)
        [ $status -eq $bad_status ] || problem "$name $args" "status $status, not $bad_status"
        [ -s "$work/out" ] && problem "$name $args" "wrote to standard output: $(head -n 1 "$work/out")"
        [ -s "$work/err" ] || problem "$name $args" "said nothing on standard error"
        if [ "$name" = ttsengine-say ]; then
          [ "$(wc -l <"$work/err")" -eq 2 ] && tail -n 1 "$work/err" | grep -q -- "--help" ||
            problem "$name $args" "not one line and a pointer to --help on standard error"
        elif [ $bad_status -eq 2 ] && ! grep -q "usage:" "$work/err"; then
          problem "$name $args" "no usage on standard error"
        fi
        ;;
    esac
    [ -z "$(ls -A "$dir")" ] || problem "$name $args" "wrote $(ls -A "$dir" | head -n 1)"
  done
done
[ $failures -eq 0 ] || exit 1
echo "$# programs follow the conventions"
