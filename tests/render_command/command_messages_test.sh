#!/usr/bin/env bash
# The command's messages about what is wrong on its command line, as a user
# meets them: each case runs the real command and checks its exit status
# (the table of --help and the README), a text the message must hold (what
# is wrong and what would do), and a text it must not (what would mislead:
# the scene file blamed for a --set, the colour library's internals). A
# closed standard output stops a render with or without --video (ffmpeg
# really encoding), leaving no temporary and no unfinished video.
set -euo pipefail
orbulet=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

scene=$here/small_scene.json
slow=$here/slow_scene.json
echo '{"width": 8, "height": 8, "fps": 0}' >"$work/bad_fps.json"
echo '{"input": "pic.png"}' >"$work/image.json"
echo '{"input": {"file": "pic.png"}}' >"$work/timed_image.json"
"$orbulet" render "$scene" --set render.depth=8 --frames 0 --out "$work/pic#.png" --quiet
mv "$work/pic0.png" "$work/pic.png"
render=(render "$scene" --frames 0 --out "$work/r/f_##.tif" --quiet)
float=(render "$scene" --frames 0 --out "$work/r/f_##.exr" --quiet)

cases=0
# expect NAME STATUS MUST MUST_NOT ARGUMENT...  (MUST_NOT "-": nothing)
expect() {
  local name=$1 status=$2 must=$3 must_not=$4
  shift 4
  local output code=0
  output=$("$orbulet" "$@" 2>&1) || code=$?
  [[ $code -eq $status ]] || fail "$name: exit status $code, not $status: $output"
  grep -qF -- "$must" <<<"$output" || fail "$name: no '$must' in: $output"
  if [[ $must_not != - ]] && grep -qF -- "$must_not" <<<"$output"; then
    fail "$name: '$must_not' in: $output"
  fi
  cases=$((cases + 1))
}

# --set: the option is at fault, not the scene file.
expect set_unknown_parameter 2 '--set "Brith Rate=3": params."Brith Rate": no such parameter (did you mean "Birth Rate"?)' \
  "small_scene.json:" "${render[@]}" --set "Brith Rate=3"
expect set_bad_value 2 '--set "render.depth=7": render.depth: expected 8, 16 or 32, got 7' \
  "small_scene.json:" "${render[@]}" --set render.depth=7
expect set_unknown_setting 2 '--set "render.speed=2": render: unknown key "speed"' \
  "small_scene.json:" "${render[@]}" --set render.speed=2
expect set_wrong_type 2 '--set "Velocity=fast": params.Velocity: expected a number' \
  "small_scene.json:" "${render[@]}" --set Velocity=fast
expect set_malformed 2 '--set "Velocity": expected NAME=VALUE' \
  "small_scene.json:" "${render[@]}" --set Velocity
expect set_last_of_two 2 '--set "Velocity=x": params.Velocity' '"Velocity=1"' \
  "${render[@]}" --set Velocity=1 --set Velocity=x
expect set_clamped_warns 0 'warning: --set "Velocity=1e9": params.Velocity: 1000000000 lies outside' \
  "small_scene.json:" "${render[@]}" --set Velocity=1e9
expect check_set_only 2 'error: --set "render.depth=7": render.depth' "error: $scene" \
  check "$scene" --set render.depth=7
expect check_set_and_file 3 "error: $work/bad_fps.json: fps" - \
  check "$work/bad_fps.json" --set render.depth=7
expect check_scene_alone 3 "$work/bad_fps.json: fps" "--set" check "$work/bad_fps.json"

# --size: a bad width is refused as a bad height is, with the range.
for size in 0x64 96x0 30001x64 96x30001 -5x64 x64 96x 96; do
  expect "size_$size" 2 "--size \"$size\": expected WIDTHxHEIGHT, each a whole number of pixels from 1 to 30000" \
    "small_scene.json:" "${render[@]}" --size "$size"
done
expect size_then_set 2 '--set "width=0": width: expected a whole number of pixels from 1 to 30000' - \
  "${render[@]}" --size 96x64 --set width=0
expect size_image 2 '--size "96x64": the layer is the image "pic.png"' - \
  render "$work/image.json" --frames 0 --out "$work/r/i_#.png" --size 96x64
expect size_timed_image 2 '--size "96x64": the layer is the image "pic.png"' - \
  render "$work/timed_image.json" --frames 0 --out "$work/r/i_#.png" --size 96x64
expect size_template 2 '--size "0x10": expected WIDTHxHEIGHT' - scene --template --size 0x10

# --colorspace: an unknown name says so and lists the names that would do.
expect colorspace_unknown 2 '--colorspace: unknown colour encoding "Foo"; the known ones that the layer'"'"'s sRGB values convert into: linear or sRGB' \
  "Error reading OCIO" "${float[@]}" --colorspace Foo
expect colorspace_unreachable 2 "cannot convert the layer's sRGB values into Rec709; they convert into linear or sRGB" \
  "Error reading OCIO" "${float[@]}" --colorspace Rec709
expect colorspace_case 0 "" "--colorspace" "${float[@]}" --colorspace srgb

# A closed standard output (its reader gone) stops a render as SIGPIPE did,
# with or without a video being encoded, and leaves no temporary behind.
for video in none mp4; do
  dir=$work/closed_$video
  args=(render "$slow" --frames 60-100 --out "$dir/f_####.png" --jobs 2 --threads 1)
  [[ $video == none ]] || args+=(--video "$dir/clip.$video")
  for progress in lines json; do
    rm -rf "$dir"
    set +e
    "$orbulet" "${args[@]}" --progress "$progress" 2>"$work/closed.log" | true
    status=${PIPESTATUS[0]}
    set -e
    [[ $status -eq 141 ]] || fail "closed_${video}_$progress: status $status: $(cat "$work/closed.log")"
    grep -qF "standard output was closed" "$work/closed.log" ||
      fail "closed_${video}_$progress: $(cat "$work/closed.log")"
    if compgen -G "$dir/.orbulet-*" >/dev/null; then fail "closed_${video}_$progress: temporaries left"; fi
    [[ ! -e $dir/clip.$video ]] || fail "closed_${video}_$progress: an unfinished video was left"
    [[ $(compgen -G "$dir/f_*.png" | wc -l) -lt 41 ]] ||
      fail "closed_${video}_$progress: every frame was rendered"
    cases=$((cases + 1))
  done
done
# --quiet writes nothing there: the render goes on to the end.
"$orbulet" render "$scene" --frames 0-2 --out "$work/quiet/f_##.tif" --quiet | true
[[ ${PIPESTATUS[0]} -eq 0 && -f $work/quiet/f_02.tif ]] || fail "a --quiet render stopped"

# Started with its standard streams closed (not a pipe whose reader has
# gone): they are no place to write, but they must not become one of the
# frames either, which the first file opened would have been. Every frame
# is written, and each the same as with open streams.
"$orbulet" render "$scene" --frames 0-7 --jobs 4 --set render.depth=8 --out "$work/open/f_##.png" --quiet
status=0
"$orbulet" render "$scene" --frames 0-7 --jobs 4 --set render.depth=8 --out "$work/shut/f_##.png" >&- 2>&- || status=$?
[[ $status -eq 0 ]] || fail "a render with its standard streams closed: status $status"
for frame in "$work"/open/f_*.png; do
  cmp -s "$frame" "$work/shut/${frame##*/}" || fail "streams closed: ${frame##*/} differs"
done
cases=$((cases + 1))

expect help_lists_141 0 "141  a render stopped because its standard output was closed" - render --help
echo "command messages: $cases cases passed"
