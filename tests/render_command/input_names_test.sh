#!/usr/bin/env bash
# Video inputs whose names ffmpeg would read as its own syntax, and the
# temporary folder the pictures of a video input are extracted to: each
# name is the file it names; the pictures live in one private folder of the
# process that is gone when the render ends; a TMPDIR that names no folder
# is refused saying what to do.
set -euo pipefail
orbulet=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
mkdir tmp
ffmpeg -v error -f lavfi -i "testsrc=s=32x24:r=10:d=1" -c:v ffv1 "file:$work/plain.mkv"

# name of the input file (made as a copy of plain.mkv)
for name in "-v.mkv" "file:c.mkv" "http:x.mkv" "a b.mkv"; do
  cp -- plain.mkv "$name"
  printf '{"input": "%s", "fps": 10}\n' "$name" >scene.json
  TMPDIR=$work/tmp "$orbulet" render scene.json --frames 0-2 --out "out_#.png" --quiet ||
    fail "input $name: the render failed"
  printf '{"input": "plain.mkv", "fps": 10}\n' >plain.json
  TMPDIR=$work/tmp "$orbulet" render plain.json --frames 0-2 --out "ref_#.png" --quiet
  for frame in 0 1 2; do
    cmp -s "out_$frame.png" "ref_$frame.png" || fail "input $name: frame $frame differs"
  done
  [[ -z $(ls -A tmp) ]] || fail "input $name: left in TMPDIR: $(ls -A tmp)"
  rm -f -- "$name" out_*.png
  echo "input $name: read as that file; nothing left in TMPDIR"
done

# TMPDIR values that name no folder.
for value in "" "$work/absent" "$work/plain.mkv"; do
  status=0
  err=$(TMPDIR=$value "$orbulet" render plain.json --frames 0 --out "t_#.png" --quiet 2>&1) ||
    status=$?
  [[ $status -ne 0 ]] || fail "TMPDIR='$value' was accepted"
  grep -q "TMPDIR is" <<<"$err" || fail "TMPDIR='$value': $err"
  grep -q "filesystem error" <<<"$err" && fail "TMPDIR='$value': a raw error: $err"
  echo "TMPDIR='$value': $err"
done
echo "input names test passed"
