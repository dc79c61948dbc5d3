#!/usr/bin/env bash
# Renders a clip through the filter in a real frei0r host and compares chosen
# frames with `orbulet render` of the same input frames and parameter values:
# the pixels must be identical.
#
#   host_frames_test.sh CASE FILTER_DIR ORBULET
#
# CASE: ffmpeg (the defaults), ffmpeg-controls (positional values),
# ffmpeg-untimed (a width ffmpeg 5.1 sends without frame times),
# ffmpeg-widths (widths whose rows ffmpeg 5.1 pads, and some it does not),
# melt or gstreamer (values by name; the time unit is the host's), melt-sliced
# (MLT slicing frames: they must pass through unchanged, with the reason).
# FILTER_DIR holds orbulet.so and the module; ORBULET is the command.
set -euo pipefail

case_name=$1
filter_dir=$2
orbulet=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export FREI0R_PATH=$filter_dir
# A registry of this run's own, so that no cached scan hides the filter.
export GST_REGISTRY=$work/gstreamer-registry.bin

# The widths run apart, each a short clip of its own, compared frame for
# frame with orbulet render over the same frames.
if [[ $case_name == ffmpeg-widths ]]; then
  status=0
  for width in 3 4 8 12 15 17 20 24 31 33 63 65 100 400 426 650 854 1000 1920 4097; do
    mkdir "w$width"
    (
      cd "w$width"
      ffmpeg -v error -f lavfi -i "testsrc2=size=${width}x24:rate=30,format=rgba" -frames:v 8 \
        -c:v png -pix_fmt rgba -start_number 0 in_%02d.png
      ffmpeg -v error -framerate 30 -start_number 0 -i in_%02d.png -vf "frei0r=orbulet" \
        -c:v png -pix_fmt rgba -start_number 0 out_%02d.png 2>ffmpeg.log || { cat ffmpeg.log; exit 1; }
      printf '{"input": "in_07.png", "fps": 30, "params": {}}\n' >scene.json
      "$orbulet" render scene.json --frames 7 --out ref_##.png >/dev/null
      idiff out_07.png ref_07.png >idiff.log 2>&1 || { echo "width $width:"; cat idiff.log; exit 1; }
    ) >&2 || status=1
  done
  exit $status
fi

frames=46
compared=(10 30 45)
size=640x360
# ffmpeg 5.1 repacks the rows of frames whose width is not a multiple of 64
# pixels and drops their times on the way; the filter counts them instead.
[[ $case_name == ffmpeg-untimed ]] && size=400x224
source="testsrc2=size=$size:rate=30"

# The input frames as the filter receives them: RGBA, converted from the
# generator's YUV by the same conversion ffmpeg puts in front of the filter.
ffmpeg -v error -f lavfi -i "$source" -vf format=rgba -frames:v "$frames" \
  -c:v png -pix_fmt rgba -start_number 0 in_%02d.png

# scene_params: the "params" object of the matching orbulet scene.
case $case_name in
  ffmpeg | ffmpeg-untimed)
    scene_params='{}'
    ffmpeg -v error -f lavfi -i "$source" -vf "frei0r=orbulet" -frames:v "$frames" \
      -c:v png -pix_fmt rgba -start_number 0 out_%02d.png
    ;;
  ffmpeg-controls)
    # Frame Rate, Time Unit, Radius X, Radius Y, Producer X, Producer Y,
    # Direction, Velocity, Birth Rate, Longevity (sec), Gravity, Resistance,
    # Extra, Animation.
    scene_params='{"Radius X": 10, "Radius Y": 10, "Producer": [160, 270], "Velocity": 2,
                   "Birth Rate": 3, "Longevity (sec)": 3, "Animation": "Twirl"}'
    ffmpeg -v error -f lavfi -i "$source" \
      -vf "frei0r=orbulet:30|ms|0.1|0.1|0.25|0.75|0.75|0.4|0.6|0.5|0.75|0|0.5|Twirl" \
      -frames:v "$frames" -c:v png -pix_fmt rgba -start_number 0 out_%02d.png
    ;;
  melt | melt-sliced)
    scene_params='{"Animation": "Vortex", "Producer": [192, 180], "Light Color": "#FF8000"}'
    # A lossless RGBA clip of the same frames, and a profile of its size and
    # rate, so that MLT neither converts nor scales them.
    ffmpeg -v error -framerate 30 -i in_%02d.png -c:v png clip.mov
    cat >profile <<'PROFILE'
description=640x360 at 30 fps
frame_rate_num=30
frame_rate_den=1
width=640
height=360
progressive=1
sample_aspect_num=1
sample_aspect_den=1
display_aspect_num=16
display_aspect_den=9
colorspace=709
PROFILE
    slicing=()
    if [[ $case_name == melt-sliced ]]; then
      # MLT slices no further than it has cores.
      if (($(nproc) < 2)); then
        echo "melt-sliced: MLT does not slice frames on one core" >&2
        exit 77
      fi
      slicing=(threads=2)
    fi
    # No Time Unit: the filter knows MLT's seconds by itself.
    melt -quiet -profile ./profile clip.mov out=$((frames - 1)) \
      -filter frei0r.orbulet Animation=Vortex 4=0.3 "Light Color=#ff8000" "${slicing[@]}" \
      -consumer avformat:out_%02d.png vcodec=png pix_fmt=rgba start_number=0 >melt.log 2>&1 ||
      { cat melt.log; exit 1; }
    if [[ $case_name == melt-sliced ]]; then
      grep -q "splits frames into slices of 640x180" melt.log ||
        { echo "melt-sliced: the filter did not say the frames were sliced:" >&2; cat melt.log >&2; exit 1; }
      # Passed through: the references are the input frames themselves.
      for n in "${compared[@]}"; do cp "in_$(printf '%02d' "$n").png" "ref_$(printf '%02d' "$n").png"; done
    fi
    ;;
  gstreamer)
    scene_params='{"Animation": "Fire", "Birth Rate": 2.5, "Producer": [320, 288]}'
    gst-launch-1.0 -q multifilesrc location=in_%02d.png index=0 stop-index=$((frames - 1)) \
      caps="image/png,framerate=30/1" ! pngdec ! videoconvert ! video/x-raw,format=RGBA ! \
      frei0r-filter-orbulet animation=Fire birth-rate=0.5 producer-y=0.8 ! \
      pngenc ! multifilesink location=out_%02d.png
    ;;
  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

status=0
for n in "${compared[@]}"; do
  frame=$(printf '%02d' "$n")
  if [[ ! -f out_$frame.png ]]; then
    echo "$case_name: frame $n was not written" >&2
    status=1
    continue
  fi
  if [[ $case_name != melt-sliced ]]; then
    printf '{"input": "in_%s.png", "fps": 30, "params": %s}\n' "$frame" "$scene_params" >scene_$frame.json
    "$orbulet" render scene_$frame.json --frames "$n" --out ref_##.png >/dev/null
  fi
  if ! idiff out_$frame.png ref_$frame.png >idiff.log 2>&1; then
    echo "$case_name: frame $n differs from its reference (orbulet render, or the input when passed through):" >&2
    cat idiff.log >&2
    status=1
  fi
done
exit $status
