#!/usr/bin/env bash
# The test cluster itself: it comes up on loopback, runs an array whose
# tasks see their own index, records a task's failure with its exit code,
# and stops by PID (no daemon of it left afterwards).
set -euo pipefail
source "$(dirname "$0")/slurm_cluster.sh"
work=$(mktemp -d)
trap 'slurm_cluster_stop; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

slurm_cluster_start "$work/cluster"
job=$(sbatch --parsable --array=0-2 --output="$work/task_%a.log" \
  --wrap 'echo "task $SLURM_ARRAY_TASK_ID"; [ "$SLURM_ARRAY_TASK_ID" != 1 ] || exit 3')
slurm_wait_for_jobs 60
states=$(slurm_job_states "$job")
expected=$'0 COMPLETED 0:0\n1 FAILED 3:0\n2 COMPLETED 0:0'
[[ $states == "$expected" ]] || fail "task states: $states"
for task in 0 1 2; do
  [[ $(cat "$work/task_$task.log") == "task $task" ]] || fail "task $task log: $(cat "$work/task_$task.log")"
done

pids=("${slurm_cluster_pids[@]}")
slurm_cluster_stop
for pid in "${pids[@]}"; do
  ! kill -0 "$pid" 2>/dev/null || fail "daemon $pid still runs after the stop"
done
echo "slurm cluster test passed"
