#!/usr/bin/env bash
# Plays SONG (a note held for days) on the driver's virtual clock with a capture, sends the
# player SIGNAL once the note sounds, and checks that the player ended the note itself and
# exited with 128 + the signal's number. Usage: signal_check.sh CLI SONG WORK SIGNAL
set -euo pipefail
cli=$1 song=$2 work=$3 signal=$4
rm -rf "$work"
mkdir -p "$work/config/morvane"
printf 'outputs = capture null\ninputs = null\n' >"$work/config/morvane/midimux.conf"
XDG_CONFIG_HOME=$work/config "$cli" play "$song" --virtual --capture "$work/capture.txt" \
  >/dev/null 2>&1 &
player=$!
for _ in $(seq 200); do
  grep -q '^seq 0 0 90-3C-64' "$work/capture.txt" 2>/dev/null && break
  sleep 0.05
done
kill -s "$signal" "$player"
status=0
wait "$player" || status=$?
expected=$((128 + $(kill -l "$signal")))
[ "$status" -eq "$expected" ] || { echo "exit status $status, expected $expected" >&2; exit 1; }
grep -q '^driver [0-9]* 0 80-3C-00 ' "$work/capture.txt" ||
  { echo "the held note was not ended:" >&2; cat "$work/capture.txt" >&2; exit 1; }
