#!/bin/bash
# A Slurm job array that renders a frame list with orbulet, chunk K of the
# list in task K, for those who write their own job scripts
# (`orbulet farm slurm` writes one like it for a given job). Copy it, or
# submit it as it is with the job's values in the environment:
#
#   frames=0-239; chunk=10                # 24 chunks: tasks 0 to 23
#   mkdir -p logs
#   sbatch --array=0-23 --export=ALL,ORBULET_SCENE=shot.json,ORBULET_FRAMES=$frames,\
#   ORBULET_CHUNK_SIZE=$chunk,ORBULET_OUT=frames/f_####.exr slurm_array_job.sh
#
# `orbulet check SCENE --frames LIST --out PATTERN` tells before submitting
# whether every frame can render. Relative paths are read from the folder
# sbatch was run in. Exit statuses (see `orbulet --help`): 2 a usage
# mistake, 3 a scene or input that can never render (fix it; do not requeue),
# 4 I/O or resources (worth a requeue, maybe on another node), 143 cancelled.
#SBATCH --job-name=orbulet
#SBATCH --cpus-per-task=2
#SBATCH --output=logs/%x_%A_%a.log
#SBATCH --open-mode=append
#SBATCH --requeue
set -eu
: "${ORBULET_SCENE:?the scene file}" "${ORBULET_FRAMES:?the frame list}"
: "${ORBULET_CHUNK_SIZE:?frames per task}" "${ORBULET_OUT:?the output pattern}"
# exec: orbulet becomes the task's process, so that scancel's SIGTERM reaches
# it; it then cancels the frames in flight and leaves only whole files.
# --skip-existing: a requeued or rerun task renders only what is missing.
exec "${ORBULET:-orbulet}" render "$ORBULET_SCENE" --frames "$ORBULET_FRAMES" \
  --chunk-size "$ORBULET_CHUNK_SIZE" --chunk "$SLURM_ARRAY_TASK_ID" \
  --out "$ORBULET_OUT" --skip-existing
