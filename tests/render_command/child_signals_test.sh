#!/usr/bin/env bash
# Signals with a child process running: an ffmpeg that stops reading (a
# stand-in on PATH that sleeps instead of encoding) must not outlive the
# command. Each case sends real signals to the real command: after the
# second, the command exits at once with 128 + the signal (SIGHUP counts as
# SIGTERM), the child's process group is gone, and no temporary file is
# left. SIGHUP alone stops a render as SIGTERM does.
set -euo pipefail
orbulet=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin"
cat >"$work/bin/ffmpeg" <<'FAKE'
#!/usr/bin/env bash
# The probe (output to the null muxer) is answered as ffmpeg would; the
# real encode writes its file, says its pid and then never reads again.
for argument in "$@"; do
  if [[ $argument == null ]]; then cat >/dev/null; exit 0; fi
done
output=${!#}
: >"${output#file:}"
echo $$ >"$FAKE_FFMPEG_PID"
exec sleep 1000
FAKE
chmod +x "$work/bin/ffmpeg"

wait_for() {
  for _ in $(seq 1 600); do
    [[ -s $1 ]] && return 0
    sleep 0.05
  done
  fail "$2"
}

# case: NAME SIGNAL...  (each sent 0.3 s after the last)
run_case() {
  local name=$1
  shift
  local dir=$work/$name
  mkdir -p "$dir"
  FAKE_FFMPEG_PID=$dir/ffmpeg.pid PATH="$work/bin:$PATH" "$orbulet" render \
    "$here/small_scene.json" --set render.depth=8 --frames 0-40 --out "$dir/f_##.png" \
    --video "$dir/out.mp4" --jobs 2 --threads 1 --quiet 2>"$dir/err.log" &
  local pid=$!
  wait_for "$dir/ffmpeg.pid" "$name: ffmpeg never started"
  local child
  child=$(cat "$dir/ffmpeg.pid")
  sleep 0.5  # the frames fill ffmpeg's pipe
  local last=
  for signal in "$@"; do
    kill "-$signal" "$pid"
    last=$signal
    sleep 0.3
  done
  local status=0
  wait "$pid" || status=$?
  [[ $last == HUP ]] && last=TERM
  [[ $status -eq $((128 + $(kill -l "$last"))) ]] || fail "$name: status $status: $(cat "$dir/err.log")"
  for _ in $(seq 1 100); do
    kill -0 "$child" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$child" 2>/dev/null; then
    kill -KILL "-$child" 2>/dev/null || true
    fail "$name: ffmpeg ($child) still runs after the command exited"
  fi
  if compgen -G "$dir/.orbulet-*" >/dev/null; then fail "$name: temporary files left: $(ls -a "$dir")"; fi
  [[ ! -e $dir/out.mp4 ]] || fail "$name: an unfinished video was left"
  echo "$name: status $status, ffmpeg gone: $(tail -n1 "$dir/err.log")"
}

run_case int_twice INT INT
run_case term_then_int TERM INT
run_case hup_twice HUP HUP

# SIGHUP alone, no child: the render stops as for SIGTERM, frames kept.
dir=$work/hup_once
mkdir -p "$dir"
"$orbulet" render "$here/slow_scene.json" --frames 60-140 --out "$dir/f_####.png" --jobs 2 \
  --threads 1 >/dev/null 2>"$dir/err.log" &
pid=$!
for _ in $(seq 1 1200); do
  compgen -G "$dir/f_*.png" >/dev/null && break
  sleep 0.1
done
kill -HUP "$pid"
status=0
wait "$pid" || status=$?
[[ $status -eq 143 ]] || fail "hup_once: status $status: $(cat "$dir/err.log")"
grep -q "interrupted (signal 15)" "$dir/err.log" || fail "hup_once: $(cat "$dir/err.log")"
if compgen -G "$dir/.orbulet-*" >/dev/null; then fail "hup_once: temporary files left"; fi
echo "hup_once: status $status: $(tail -n1 "$dir/err.log")"
echo "child signals test passed"
