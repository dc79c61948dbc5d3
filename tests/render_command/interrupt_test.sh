#!/usr/bin/env bash
# Ctrl-C during a render, as a user sends it: a real SIGINT (and SIGTERM) to
# the real command. After the first signal the command must end by itself
# with a non-zero status, saying how many frames it wrote, with every file
# under a final name complete, one log line per file and no temporary file
# left; a second signal must end it at once with the same guarantees.
set -euo pipefail
orbulet=$1
scene=$(dirname "$0")/slow_scene.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits (generously, for a loaded machine) until the folder holds a frame.
wait_for_first_file() {
  local dir=$1 pid=$2
  for _ in $(seq 1 1200); do
    compgen -G "$dir/f_*.png" >/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "the render ended before any frame was written"
    sleep 0.1
  done
  fail "no frame written within two minutes"
}

check_files() {
  local dir=$1
  if compgen -G "$dir/.orbulet-*" >/dev/null; then fail "temporary files left: $(ls -a "$dir")"; fi
  for file in "$dir"/f_*.png; do
    [[ -e $file ]] || continue
    oiiotool "$file" --printstats >/dev/null 2>&1 || fail "$file does not decode"
  done
}

run_and_interrupt() {
  local name=$1 signal=$2 signals=$3
  local dir=$work/$name
  mkdir -p "$dir"
  "$orbulet" render "$scene" --frames 60-140 --out "$dir/f_####.png" --jobs 2 --threads 1 \
    >"$dir/out.log" 2>"$dir/err.log" &
  local pid=$!
  wait_for_first_file "$dir" "$pid"
  # Signals sent back to back merge into one; a short pause keeps them two.
  for ((i = 0; i < signals; ++i)); do
    kill "-$signal" "$pid" 2>/dev/null || true
    sleep 0.01
  done
  local status=0
  wait "$pid" || status=$?
  local files
  files=$(compgen -G "$dir/f_*.png" | wc -l)
  check_files "$dir"
  [[ $files -lt 81 ]] || fail "$name: every frame was written; the signal came too late"
  echo "$name: status $status, $files files: $(tail -n1 "$dir/err.log")"
  case $signals in
    1)
      [[ $status -eq $((128 + $(kill -l "$signal"))) ]] || fail "$name: exit status $status"
      grep -q "interrupted (signal $(kill -l "$signal")): $files of 81 frames written" \
        "$dir/err.log" || fail "$name: $(cat "$dir/err.log")"
      # Every written frame has its line, though stdout is not a terminal.
      [[ $(grep -c '^frame ' "$dir/out.log") -eq $files ]] || fail "$name: log lines lost"
      ;;
    *)
      # The second signal ends the command at once, unless the first had
      # already let it finish (the frames in flight stop within a progress
      # call); either way no partial or temporary file may remain.
      [[ $status -eq 130 ]] || fail "$name: exit status $status"
      ;;
  esac
}

run_and_interrupt first_sigint INT 1
run_and_interrupt first_sigterm TERM 1
run_and_interrupt second_sigint INT 2
echo "interrupt test passed"
