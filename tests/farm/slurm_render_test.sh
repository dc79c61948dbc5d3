#!/usr/bin/env bash
# A render farm for real: a one-node Slurm cluster started here, frames sent
# to it through `orbulet farm slurm --submit`. Checks that
# - the array's files are byte-identical to one local render;
# - a task whose input picture is missing shows FAILED with the renderer's
#   exit status (3: an input that can never render), and once the picture is
#   back its requeue renders only the frames the failed run did not write;
# - scancel reaches the renderer (exec), which leaves only whole files and no
#   temporary ones;
# - the installed job template renders the same files;
# - no task log carries the thread library's warning about the task's CPUs;
# - the cluster's daemons are gone after the stop.
# The work folder's name holds spaces and shell characters, so the job
# script's quoting is tested as well.
set -euo pipefail
orbulet=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/slurm_cluster.sh"
base=$(mktemp -d)
work="$base/farm dir 'q' \$HOME;x"
mkdir -p "$work"
trap 'slurm_cluster_stop; rm -rf "$base"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*/logs/*.log; do [[ -e $log ]] && { echo "== $log" >&2; cat "$log" >&2; }; done
  exit 1
}
cd "$work"

# An image-sequence input, made by the renderer itself: 24 pictures.
cat >pictures.json <<'EOF'
{"width": 96, "height": 64, "input": {"color": "#D04020"},
 "params": {"Producer": [48, 32], "Birth Rate": 3, "Velocity": 1}}
EOF
"$orbulet" render pictures.json --frames 0-23 --out "in/in.####.png" --quiet
cat >scene.json <<'EOF'
{"input": "in/in.####.png",
 "params": {"Producer": [48, 32], "Velocity": 0.5, "Gravity": 0, "Birth Rate": 2,
            "Blob Birth Size": 0.6, "Blob Death Size": 0.6}}
EOF
"$orbulet" render scene.json --frames 0-23 --out "local/f_####.png" --quiet

slurm_cluster_start "$base/cluster"

# Frame 13's picture is missing: task 2 (frames 12-17) fails at frame 13,
# after writing frame 12 (one frame at a time, so the order is fixed).
mv in/in.0013.png missing.png
# Two CPUs a task, so that the pixel pool runs under a CPU set smaller than
# the machine on any machine with more than two.
job=$("$orbulet" farm slurm scene.json --frames 0-23 --chunk-size 6 --out "farm/f_####.png" \
  --cpus-per-task 2 --submit -- --jobs 1)
[[ $job =~ ^[0-9]+$ ]] || fail "farm slurm --submit printed \"$job\", not a job id"
slurm_wait_for_jobs 60
expected=$'0 COMPLETED 0:0\n1 COMPLETED 0:0\n2 FAILED 3:0\n3 COMPLETED 0:0'
slurm_wait_until 10 test "$(slurm_job_states "$job")" = "$expected" ||
  fail "task states after the first run: $(slurm_job_states "$job")"
task_log=$work/farm/logs/orbulet-scene_${job}_2.log
grep -q "in.0013.png" "$task_log" || fail "the failed task's log does not name the missing picture"
[[ -f farm/f_0012.png && ! -e farm/f_0013.png ]] || fail "frames of the failed task: $(ls farm)"

# The picture is back; the requeued task skips frame 12 and renders the rest.
mv missing.png in/in.0013.png
scontrol requeue "${job}_2"
slurm_wait_for_jobs 60
expected=$'0 COMPLETED 0:0\n1 COMPLETED 0:0\n2 COMPLETED 0:0\n3 COMPLETED 0:0'
slurm_wait_until 10 test "$(slurm_job_states "$job")" = "$expected" ||
  fail "task states after the requeue: $(slurm_job_states "$job")"
grep -q "^frame 12: farm/f_0012.png is in place, skipped$" "$task_log" ||
  fail "the requeued task did not skip frame 12"
for frame in 13 14 15 16 17; do
  grep -q "^frame $frame: farm/f_00$frame.png (" "$task_log" ||
    fail "the requeued task did not render frame $frame"
done
[[ $(grep -c "^frame 12: farm/f_0012.png (" "$task_log") -eq 1 ]] ||
  fail "frame 12 was rendered again by the requeued task"

for file in local/f_*.png; do
  cmp "$file" "farm/$(basename "$file")" || fail "farm/$(basename "$file") differs from one local render"
done
[[ $(ls -A farm | grep -vc '^logs$') -eq 24 ]] || fail "farm folder: $(ls -A farm)"
if grep -l "TBB Warning" farm/logs/*.log; then fail "the thread library warns in a task log"; fi

# The installed job template, submitted as its comment says, renders the
# same files.
mkdir -p logs
job=$(ORBULET=$orbulet sbatch --parsable --array=0-1 \
  --export=ALL,ORBULET_SCENE=scene.json,ORBULET_FRAMES=4-9,ORBULET_CHUNK_SIZE=3,ORBULET_OUT=template/f_####.png \
  "$here/../../share/orbulet/slurm_array_job.sh")
slurm_wait_for_jobs 60
slurm_wait_until 10 test "$(slurm_job_states "$job")" = $'0 COMPLETED 0:0\n1 COMPLETED 0:0' ||
  fail "template task states: $(slurm_job_states "$job")"
for frame in 4 5 6 7 8 9; do
  cmp "local/f_000$frame.png" "template/f_000$frame.png" || fail "the template's frame $frame differs"
done

# Cancelled while rendering: slow frames, two tasks; scancel as soon as a
# frame is in place.
cp "$here/../render_command/slow_scene.json" slow.json
job=$("$orbulet" farm slurm slow.json --frames 60-99 --chunk-size 20 --out "cancel/f_####.png" \
  --cpus-per-task 1 --submit -- --jobs 1)
slurm_wait_until 60 compgen -G "cancel/f_*.png" || fail "no frame of the slow job within a minute"
scancel "$job"
slurm_wait_for_jobs 30
# The completion records may follow the queue's emptying by a moment.
slurm_wait_until 10 test "$(slurm_job_states "$job" | cut -d' ' -f1-2 | tr '\n' ' ')" = \
  "0 CANCELLED 1 CANCELLED " || fail "task states after scancel: $(slurm_job_states "$job")"
if compgen -G "cancel/.orbulet-*" >/dev/null; then fail "temporary files left: $(ls -A cancel)"; fi
for file in cancel/f_*.png; do
  oiiotool "$file" --printstats >/dev/null 2>&1 || fail "$file does not decode whole"
done
grep -q "interrupted (signal 15)" cancel/logs/*.log || fail "scancel did not reach the renderer"

pids=("${slurm_cluster_pids[@]}")
slurm_cluster_stop
for pid in "${pids[@]}"; do
  ! kill -0 "$pid" 2>/dev/null || fail "daemon $pid still runs after the stop"
done
echo "slurm render test passed: 24 frames identical to one local render, requeue resumed, cancel clean"
