#!/usr/bin/env bash
# A range split over several processes with GNU parallel (here all local;
# with --sshlogin the same command reaches other machines) gives the same
# files, byte for byte, as one single run, and every process writing into
# the one folder leaves complete files, also where two write the same names.
set -euo pipefail
orbulet=$1
scene=$(dirname "$0")/small_scene.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$orbulet" render "$scene" --frames 20-43 --out "$work/single/f_####.exr" --quiet
parallel --halt now,fail=1 -j 3 \
  "$orbulet" render "$scene" --frames {} --out "$work/split/f_####.exr" --jobs 2 --quiet \
  ::: 20-27 28-35 36-43

count=0
for file in "$work"/single/f_*.exr; do
  cmp "$file" "$work/split/$(basename "$file")"
  count=$((count + 1))
done
[[ $count -eq 24 ]] || { echo "FAIL: $count files in the single run" >&2; exit 1; }
[[ $(ls -A "$work/split" | wc -l) -eq 24 ]] || { echo "FAIL: split folder: $(ls -A "$work/split")" >&2; exit 1; }

# Two different renders into the same names at once: every file is wholly
# one of the two (never a mix, never truncated) and no temporary file stays.
sed 's/#D04020/#20A040/' "$scene" >"$work/other_scene.json"
"$orbulet" render "$work/other_scene.json" --frames 20-43 --out "$work/other/f_####.exr" --quiet
"$orbulet" render "$scene" --frames 20-43 --out "$work/both/f_####.exr" --jobs 2 --quiet &
"$orbulet" render "$work/other_scene.json" --frames 20-43 --out "$work/both/f_####.exr" --jobs 2 --quiet
wait $!
for file in "$work"/both/f_*.exr; do
  name=$(basename "$file")
  cmp -s "$file" "$work/single/$name" || cmp -s "$file" "$work/other/$name" ||
    { echo "FAIL: $name is neither render" >&2; exit 1; }
done
[[ $(ls -A "$work/both" | wc -l) -eq 24 ]] || { echo "FAIL: both: $(ls -A "$work/both")" >&2; exit 1; }

# The default EXR is premultiplied: kept in the layer's encoding (where
# --over composites), compositing it onto a colour with oiiotool matches the
# command's own --over within one 8-bit code value.
"$orbulet" render "$scene" --frames 30 --out "$work/encoded/f_####.exr" --colorspace sRGB --quiet
"$orbulet" render "$scene" --frames 30 --out "$work/over/f_####.exr" --over '#336699' \
  --colorspace sRGB --quiet
oiiotool "$work/encoded/f_0030.exr" --pattern constant:color=0.2,0.4,0.6,1 96x64 4 --over \
  -o "$work/oiio_over.exr"
idiff -fail 0.00393 -warn 0.00393 "$work/oiio_over.exr" "$work/over/f_0030.exr"
echo "parallel split test passed: $count files identical"
