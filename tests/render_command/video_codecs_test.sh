#!/usr/bin/env bash
# --video with each codec, as ffprobe and ffmpeg read the file back: the
# codec, its pixel format, the colour tags of the stream (primaries,
# transfer, matrix, range), the alpha of a frame against the PNG frame, and
# the colour of its opaque pixels. The layer has odd sides, which the 4:2:0
# codecs pad. Mistakes (an unknown container, a codec the container cannot
# hold) are refused before any frame.
set -euo pipefail
orbulet=$(realpath "$1")
scene=$(realpath "$(dirname "$0")/small_scene.json")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$orbulet" render "$scene" --set render.depth=8 --size 95x63 --frames 10-12 \
  --out "$work/f_##.png" --quiet
# Opaque frames over a saturated colour, where a wrong matrix or range
# shows in every pixel.
over=(--over "#2040D0")
"$orbulet" render "$scene" --set render.depth=8 --size 95x63 --frames 10-12 \
  --out "$work/o_##.png" --quiet "${over[@]}"

# The bytes of one channel (0 red .. 3 alpha) of a picture, cropped to the
# frame; the remaining arguments go before -i (a decoder).
channel() {
  local file=$1 index=$2 channel=$3
  shift 3
  ffmpeg -v error "$@" -i "file:$file" -vf "select=eq(n\,$index),format=rgba,crop=95:63:0:0" -frames:v 1 \
    -f rawvideo -pix_fmt rgba - | od -An -tu1 -v |
    awk -v c="$channel" '{for (i = 1 + c; i <= NF; i += 4) print $i}'
}
# The largest difference of two such lists.
largest_difference() {
  paste "$@" | awk '{d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d} END {print m + 0}'
}
# The mean difference, in tenths: 4:2:0 colour moves single pixels at the
# blobs' edges, a wrong matrix or range moves them all.
mean_difference_tenths() {
  paste "$@" | awk '{d = $1 - $2; if (d < 0) d = -d; s += d; n++} END {print int(10 * s / n)}'
}

# name file --video-codec codec pix_fmt matrix range, the largest alpha
# difference, the mean colour difference in tenths (of the opaque frame), and
# the decoder that reads the alpha (ffmpeg's own VP9 decoder drops it).
# Decoded with the wrong matrix (BT.601) or range, the H.264 frame's blue is
# off by 10.4 and 14.1 on average, against 5.1 right.
cases=(
  "h264_default  a.mp4  -     h264    yuv420p      bt709  tv  none  70  -"
  "h264_in_mkv   b.mkv  h264  h264    yuv420p      bt709  tv  none  70  -"
  "prores        c.mov  -     prores  yuva444p12le bt709  tv  2     20  -"
  "vp9           d.webm -     vp9     yuva420p     bt709  tv  32    70  libvpx-vp9"
  "ffv1_lossless e.mkv  -     ffv1    bgra         gbr    pc  0     0   -"
)
for line in "${cases[@]}"; do
  read -r name file codec_option codec pix_fmt matrix range alpha_tolerance colour_tolerance \
    decoder <<<"$line"
  args=(--video "$work/$file")
  [[ $codec_option == - ]] || args+=(--video-codec "$codec_option")
  "$orbulet" render "$scene" --set render.depth=8 --size 95x63 --frames 10-12 \
    --out "$work/$name-##.png" --quiet "${args[@]}" || fail "$name: render failed"
  decode=()
  [[ $decoder == - ]] || decode=(-c:v "$decoder")
  probe=$(ffprobe -v error -select_streams v:0 -show_entries \
    stream=codec_name,pix_fmt,color_primaries,color_transfer,color_space,color_range:stream_tags=alpha_mode \
    -of compact=p=0 "$work/$file")
  echo "$name: $probe"
  [[ $probe == *"codec_name=$codec|"* ]] || fail "$name: codec, expected $codec"
  if [[ $decoder == - ]]; then
    [[ $probe == *"pix_fmt=$pix_fmt|"* ]] || fail "$name: pixel format, expected $pix_fmt"
  else
    # VP9's alpha is a second stream in the file, which ffprobe's own
    # decoder does not show: the container says it is there.
    [[ $probe == *"alpha_mode=1"* ]] || fail "$name: no alpha in the container"
  fi
  for tag in "color_range=$range" "color_space=$matrix" "color_transfer=iec61966-2-1" \
    "color_primaries=bt709"; do
    [[ $probe == *"$tag"* ]] || fail "$name: no $tag"
  done
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$work/$file")
  [[ $frames == 3 ]] || fail "$name: $frames frames"

  channel "$work/f_11.png" 0 3 >"$work/ref_alpha"
  channel "$work/$file" 1 3 "${decode[@]}" >"$work/alpha"
  if [[ $alpha_tolerance == none ]]; then
    sort -u "$work/alpha" | grep -qvx 255 && fail "$name: a video without alpha has transparent pixels"
  else
    grep -qvx 255 "$work/ref_alpha" || fail "the reference frame has no transparent pixels"
    difference=$(largest_difference "$work/alpha" "$work/ref_alpha")
    echo "$name: alpha read back, largest difference $difference"
    [[ $difference -le $alpha_tolerance ]] || fail "$name: alpha differs by $difference"
  fi
  "$orbulet" render "$scene" --set render.depth=8 --size 95x63 --frames 10-12 \
    --out "$work/$name-over-##.png" --quiet "${over[@]}" "${args[@]/#$work\//$work/over-}" ||
    fail "$name: render over a colour failed"
  for c in 0 1 2; do
    channel "$work/o_11.png" 0 "$c" >"$work/ref"
    channel "$work/over-$file" 1 "$c" "${decode[@]}" >"$work/got"
    difference=$(mean_difference_tenths "$work/got" "$work/ref")
    echo "$name: channel $c of the opaque frame, mean difference $difference tenths"
    [[ $difference -le $colour_tolerance ]] || fail "$name: channel $c differs by $difference tenths"
  done
done

# Names ffmpeg would read as its own syntax (an option, its file: protocol)
# are files like any other.
for name in "-v/out.mp4" "file:c.mp4"; do
  (cd "$work" && "$orbulet" render "$scene" --set render.depth=8 --frames 10 \
    --out "n_##.png" --quiet "--video=$name") || fail "--video=$name failed"
  [[ -s $work/$name ]] || fail "--video=$name: no $work/$name: $(ls -a "$work")"
  echo "--video=$name: written as $work/$name"
done
if compgen -G "$work/.orbulet-*" >/dev/null || compgen -G "$work/*/.orbulet-*" >/dev/null; then
  fail "temporary files left: $(ls -aR "$work")"
fi

# Refused before the first frame, with exit status 2 and no file.
refuse() {
  local text=$1
  shift
  local status=0 err
  err=$("$orbulet" render "$scene" --set render.depth=8 --frames 10 --out "$work/r_##.png" \
    --quiet "$@" 2>&1) || status=$?
  [[ $status -eq 2 ]] || fail "$*: status $status: $err"
  grep -qF -- "$text" <<<"$err" || fail "$*: no '$text' in: $err"
  compgen -G "$work/r_*" >/dev/null && fail "$*: a frame was written"
  echo "refused $*: $err"
}
refuse "a video is written as .mp4, .mov, .webm or .mkv" --video "$work/x.avi"
refuse "vp9 video goes in .webm .mkv files, not .mp4" --video "$work/x.mp4" --video-codec vp9
refuse "there is no --video" --video-codec ffv1
echo "video codecs test passed"
