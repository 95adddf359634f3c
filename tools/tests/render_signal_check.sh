#!/usr/bin/env bash
# Renders SONG (a note held for days) into OUT.wav over an earlier OUT.wav, sends the renderer
# SIGNAL once its partial file exists, and checks that it exited with 128 + the signal's number,
# left no OUT.wav.part and kept the earlier OUT.wav. Usage: render_signal_check.sh CLI SONG WORK SIGNAL
set -euo pipefail
cli=$1 song=$2 work=$3 signal=$4
rm -rf "$work"
mkdir -p "$work/config/morvane"
echo "the earlier render" >"$work/out.wav"
XDG_CONFIG_HOME=$work/config "$cli" render "$song" "$work/out.wav" >/dev/null 2>&1 &
renderer=$!
for _ in $(seq 400); do
  [ -e "$work/out.wav.part" ] && break
  sleep 0.05
done
[ -e "$work/out.wav.part" ] || { echo "the render never started its file" >&2; exit 1; }
kill -s "$signal" "$renderer"
status=0
wait "$renderer" || status=$?
expected=$((128 + $(kill -l "$signal")))
[ "$status" -eq "$expected" ] || { echo "exit status $status, expected $expected" >&2; exit 1; }
[ ! -e "$work/out.wav.part" ] || { echo "OUT.wav.part was left behind" >&2; exit 1; }
[ "$(cat "$work/out.wav")" = "the earlier render" ] || { echo "the earlier OUT.wav was lost" >&2; exit 1; }
