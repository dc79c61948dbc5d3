#!/usr/bin/env bash
# How a frame list scales over Slurm array tasks and CPUs per task on one
# machine: a one-node cluster of the tests' kind (tests/farm/), the same 48
# frames of a 960x540 scene sent through `orbulet farm slurm --submit` for
# each TASKSxCPUS given, timed from submission until the last task ended,
# beside a plain local render on the same CPUs. As root, on an otherwise
# idle machine:
#
#   bench/farm_scaling.sh build/release/bin/orbulet 1x1 2x1 4x1 1x2 1x4 2x2
set -euo pipefail
orbulet=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/farm/slurm_cluster.sh"
work=$(mktemp -d)
trap 'slurm_cluster_stop; rm -rf "$work"' EXIT
cd "$work"
cp "$here/../tests/render_command/slow_scene.json" scene.json
frames=60-107
count=48
slurm_cluster_start "$work/cluster"
now() { date +%s.%N; }

start=$(now)
"$orbulet" render scene.json --frames "$frames" --out local/f_####.png --jobs 1 --threads 1 --quiet
single=$(echo "$(now) - $start" | bc)
printf '%-12s %8s %10s %8s\n' "tasks x cpus" "seconds" "frames/s" "speed-up"
printf '%-12s %8.2f %10.2f %8s\n' "local 1" "$single" "$(echo "$count / $single" | bc -l)" "1.00"
for shape in "$@"; do
  tasks=${shape%x*}
  cpus=${shape#*x}
  rm -rf farm
  start=$(now)
  "$orbulet" farm slurm scene.json --frames "$frames" --chunk-size $(((count + tasks - 1) / tasks)) \
    --out farm/f_####.png --cpus-per-task "$cpus" --submit >/dev/null 2>&1
  slurm_wait_for_jobs 600
  seconds=$(echo "$(now) - $start" | bc)
  for file in local/f_*.png; do cmp -s "$file" "farm/${file#local/}" || { echo "$shape: $file differs" >&2; exit 1; }; done
  printf '%-12s %8.2f %10.2f %8.2f\n' "$shape" "$seconds" "$(echo "$count / $seconds" | bc -l)" \
    "$(echo "$single / $seconds" | bc -l)"
done
