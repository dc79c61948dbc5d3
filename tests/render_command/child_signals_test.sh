#!/usr/bin/env bash
# Signals with a child process running: an ffmpeg that stops reading must
# neither hold the command up nor outlive it. Each case sends real signals
# to the real command while ffmpeg takes no more frames (a stand-in on PATH
# that sleeps instead of encoding, one that also ignores SIGTERM, and a real
# ffmpeg stopped with SIGSTOP). After the first signal, or a second sent
# before the first was answered, the command exits well within ffmpeg's
# stall limit with 128 + the signal (SIGHUP counts as SIGTERM), the child's
# process group is gone, and no temporary file and no unfinished video is
# left. SIGHUP alone stops a render as SIGTERM does.
set -euo pipefail
orbulet=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# stand_in FOLDER [TRAP]: an ffmpeg in FOLDER/ffmpeg. The probe (output to
# the null muxer) is answered as ffmpeg would; the real encode writes its
# file, says its pid and then never reads again; TRAP runs first ('trap ""
# TERM': it ignores SIGTERM, as sleep then does too).
stand_in() {
  mkdir -p "$1"
  cat >"$1/ffmpeg" <<FAKE
#!/usr/bin/env bash
for argument in "\$@"; do
  if [[ \$argument == null ]]; then cat >/dev/null; exit 0; fi
done
output=\${!#}
: >"\${output#file:}"
echo \$\$ >"\$FAKE_FFMPEG_PID"
${2:-}
exec sleep 1000
FAKE
  chmod +x "$1/ffmpeg"
}
stand_in "$work/bin"
stand_in "$work/stubborn" 'trap "" TERM'
# One that takes every frame, then never ends once its input closes: the
# command is waiting for it to finish the video when the signal comes.
stand_in "$work/endless" 'cat >/dev/null; echo eof >"$FAKE_FFMPEG_PID.eof"'
# Far below ffmpeg's stall limit of 60 s, far above the 1 s grace it gets.
limit_s=20

wait_for() {
  for _ in $(seq 1 600); do
    [[ -s $1 ]] && return 0
    sleep 0.05
  done
  fail "$2"
}

# The real ffmpeg among the command's children: the encoder, not the probe.
encoder_of() {
  local pid=$1 dir=$2 child
  for _ in $(seq 1 2000); do
    child=$(ps -o pid=,args= --ppid "$pid" | awk -v dir="file:$dir/" 'index($0, dir) { print $1 }')
    [[ -n $child ]] && { echo "$child"; return 0; }
    sleep 0.01
  done
}

# case: NAME FFMPEG SIGNAL...  (each sent 0.3 s after the last). FFMPEG:
# the folder of a stand-in, or "real" for the installed ffmpeg, stopped
# with SIGSTOP once it runs. The first signal waits for the stand-in's
# end-of-input mark where it leaves one.
run_case() {
  local name=$1 ffmpeg=$2
  shift 2
  local dir=$work/$name
  mkdir -p "$dir"
  local path=$PATH
  [[ $ffmpeg == real ]] || path=$ffmpeg:$PATH
  FAKE_FFMPEG_PID=$dir/ffmpeg.pid PATH=$path "$orbulet" render \
    "$here/small_scene.json" --set render.depth=8 --frames 0-40 --out "$dir/f_##.png" \
    --video "$dir/out.mp4" --jobs 2 --threads 1 --quiet 2>"$dir/err.log" &
  local pid=$!
  local child
  if [[ $ffmpeg == real ]]; then
    child=$(encoder_of "$pid" "$dir")
    [[ -n $child ]] || fail "$name: ffmpeg never started"
    kill -STOP "$child"
  else
    wait_for "$dir/ffmpeg.pid" "$name: ffmpeg never started"
    child=$(cat "$dir/ffmpeg.pid")
  fi
  sleep 0.5  # the frames fill ffmpeg's pipe
  [[ $ffmpeg == "$work/endless" ]] && wait_for "$dir/ffmpeg.pid.eof" "$name: the frames never all reached ffmpeg"
  local last=
  for signal in "$@"; do
    kill "-$signal" "$pid"
    last=$signal
    sleep 0.3
  done
  local status=0 start=$SECONDS
  wait "$pid" || status=$?
  local took=$((SECONDS - start))
  [[ $took -lt $limit_s ]] || fail "$name: the command took $took s to end after the signal"
  [[ $last == HUP ]] && last=TERM
  if [[ $# -gt 1 ]] && ! grep -q "interrupted again" "$dir/err.log"; then
    fail "$name: the second signal was not the one that ended it: $(cat "$dir/err.log")"
  fi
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
  echo "$name: status $status after ${took} s, ffmpeg gone: $(tail -n1 "$dir/err.log")"
}

run_case int_once "$work/bin" INT
run_case term_once "$work/bin" TERM
run_case hup_once_video "$work/bin" HUP
run_case term_once_ignored "$work/stubborn" TERM
run_case int_once_real_ffmpeg_stopped real INT
run_case int_once_finishing "$work/endless" INT
# The second signal comes during the grace that the stand-in ignoring
# SIGTERM is given, and ends the command at once.
run_case int_twice "$work/stubborn" INT INT
run_case term_then_int "$work/stubborn" TERM INT
run_case hup_twice "$work/stubborn" HUP HUP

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
