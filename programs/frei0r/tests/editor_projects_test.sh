#!/usr/bin/env bash
# Renders a project saved by Kdenlive or Shotcut with melt, the way either
# editor renders it, and compares chosen frames with `orbulet render` of the
# same input frames and values: the pixels must be identical.
#
#   editor_projects_test.sh PROJECT FPS PARAMS FILTER_DIR ORBULET
#
# PROJECT is one of tests/editors/ (each saved by its editor, Kdenlive's with
# its root folder replaced by @FOLDER@); it uses clip25.mov, 46 frames of
# testsrc2 at 640x360 and 25 fps, made here. FPS and PARAMS are the matching
# scene's "fps" and "params".
set -euo pipefail

project=$(realpath "$1")
fps=$2
scene_params=$3
filter_dir=$(realpath "$4")
orbulet=$(realpath "$5")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export FREI0R_PATH=$filter_dir

ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=25 -frames:v 46 -c:v png clip25.mov
ffmpeg -v error -i clip25.mov -pix_fmt rgba -start_number 0 in_%02d.png
name=$(basename "$project")
sed "s|@FOLDER@|$work|" "$project" >"$name"

# Frames 0 to 45 of the project (Kdenlive's runs on for its black track).
melt -quiet "$name" out=45 -consumer avformat:out_%02d.png vcodec=png pix_fmt=rgba \
  start_number=0 >melt.log 2>&1 || { cat melt.log; exit 1; }
# melt may end with status 0 having written nothing (a project it could not
# play): say what it wrote and what it said.
if [[ ! -s out_45.png ]]; then
  echo "$name: melt wrote $(compgen -G 'out_*.png' | wc -l) of 46 frames; it said:" >&2
  cat melt.log >&2
  exit 1
fi
# The filter says nothing about a project's values: each was accepted.
if grep -q "orbulet frei0r filter" melt.log; then
  echo "$name: the filter refused a value:" >&2
  cat melt.log >&2
  exit 1
fi

status=0
for n in 10 30 45; do
  frame=$(printf '%02d' "$n")
  printf '{"input": "in_%s.png", "fps": %s, "params": %s}\n' "$frame" "$fps" "$scene_params" >scene_$frame.json
  "$orbulet" render scene_$frame.json --frames "$n" --out ref_##.png >/dev/null
  if ! idiff out_$frame.png ref_$frame.png >idiff.log 2>&1; then
    echo "$name: frame $n differs from orbulet render:" >&2
    cat idiff.log >&2
    status=1
  fi
done
exit $status
