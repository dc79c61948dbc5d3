#!/usr/bin/env bash
# Every kind of file `orbulet render` writes, read back by the programs
# people open it with: oiiotool (values, through the file's own colour tag
# and alpha mode, against the straight sRGB frame of the same render),
# ffmpeg (its decoded values against oiiotool's) and, for EXR, exrheader
# (the tags OpenEXR readers use). Then a linear-light composite of the EXR
# frame matches the same composite done from the PNG frame.
set -euo pipefail
orbulet=$1
scene=$(dirname "$0")/small_scene.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=96x64

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The truth of each render depth: its frame as straight sRGB values.
"$orbulet" render "$scene" --frames 30 --set render.depth=8 --out "$work/truth8_#.png" --quiet
"$orbulet" render "$scene" --frames 30 --set render.depth=16 --out "$work/truth16_#.png" --quiet
"$orbulet" render "$scene" --frames 30 --out "$work/truth32_#.tif" --alpha straight --quiet

# NAME EXTENSION DEPTH ALPHA COLORSPACE-OPTION TAG TOLERANCE: TAG is the
# colour space the file must say it holds (oiiotool's oiio:ColorSpace for
# TIFF, the colorspace attribute for EXR; - for none). TOLERANCE bounds
# oiiotool's values against the truth after conversion.
cases=(
  "png8       png  8  straight      -      -      0.00001"
  "png16      png  16 straight      -      -      0.00001"
  "tif8       tif  8  straight      -      -      0.00001"
  "tif16_pre  tif  16 premultiplied -      -      0.0001"
  "tif32      tif  32 straight      -      sRGB   0.00001"
  "tif32_lin  tif  32 premultiplied linear uncal  0.0001"
  "exr32      exr  32 premultiplied -      linear 0.0001"
  "exr32_srgb exr  32 straight      sRGB   sRGB   0.00001"
  "exr8_half  exr  8  premultiplied -      linear 0.004"
  "exr16      exr  16 premultiplied -      linear 0.0001"
)
for row in "${cases[@]}"; do
  read -r name extension depth alpha option tag tolerance <<<"$row"
  file=$work/${name}_30.$extension
  args=(--frames 30 --set "render.depth=$depth" --alpha "$alpha" --out "$work/${name}_#.$extension")
  [[ $option != - ]] && args+=(--colorspace "$option")
  [[ $name == *half ]] && args+=(--half)
  "$orbulet" render "$scene" "${args[@]}" --quiet

  info=$(oiiotool --info -v "$file") || fail "$name: oiiotool cannot open it"
  case $tag in
    -) ;;
    uncal) grep -q "Exif:ColorSpace: 65535" <<<"$info" || fail "$name: not tagged uncalibrated: $info" ;;
    *) if [[ $extension == exr ]]; then
         grep -q "colorspace: \"$tag\"" <<<"$info" || fail "$name: not tagged $tag: $info"
       else
         grep -q "oiio:ColorSpace: \"$tag\"" <<<"$info" || fail "$name: not tagged $tag: $info"
       fi ;;
  esac
  [[ $name == *half ]] && { grep -q "half openexr" <<<"$info" || fail "$name: not half: $info"; }

  # Values as stored: straight PNG and TIFF are read without the reader's
  # premultiplication; EXR and associated TIFF hold premultiplied values.
  stored=()
  [[ $extension != exr && $alpha == straight ]] && stored=(-iconfig oiio:UnassociatedAlpha 1)
  from=$tag
  [[ $tag == - ]] && from=sRGB
  [[ $tag == uncal ]] && from=linear
  convert=()
  [[ $from != sRGB ]] && convert=(--colorconvert "$from" sRGB)
  unpremult=()
  [[ $alpha == premultiplied ]] && unpremult=(--unpremult)
  oiiotool "${stored[@]}" "$file" "${unpremult[@]}" "${convert[@]}" --premult -d float \
    -o "$work/$name.read.exr"
  truth=$work/truth${depth}_30.png
  [[ $depth == 32 ]] && truth=$work/truth32_30.tif
  oiiotool -iconfig oiio:UnassociatedAlpha 1 "$truth" --premult -d float -o "$work/$name.truth.exr"
  idiff -fail "$tolerance" -warn "$tolerance" "$work/$name.truth.exr" "$work/$name.read.exr" \
    >"$work/$name.idiff" || fail "$name: oiiotool's values differ from the render: $(cat "$work/$name.idiff")"

  # ffmpeg 5.1 reads no float TIFF at all ("bpp=128 not supported"), ours
  # or any other; every other file it decodes to oiiotool's stored values.
  if [[ $extension == tif && $depth == 32 ]]; then
    echo "$name: oiiotool agrees (ffmpeg 5.1 reads no float TIFF)"
    continue
  fi
  # At the file's own integer depth, so that no rescaling comes between.
  pixels=rgba64be bits=uint16
  [[ $extension != exr && $depth == 8 ]] && pixels=rgba bits=uint8
  ffmpeg -v error -i "$file" -pix_fmt $pixels -y "$work/$name.ffmpeg.png" ||
    fail "$name: ffmpeg cannot read it"
  # Marked unassociated, so that the PNG holds them unchanged as ffmpeg's does.
  oiiotool "${stored[@]}" "$file" --attrib oiio:UnassociatedAlpha 1 -d $bits \
    -o "$work/$name.stored.png"
  # Integer files decode exactly; ffmpeg's float to 16-bit conversion
  # rounds its own way, within a thousandth.
  near=0.00005
  [[ $extension == exr ]] && near=0.001
  idiff -fail $near -warn $near "$work/$name.stored.png" "$work/$name.ffmpeg.png" \
    >"$work/$name.ffmpeg.idiff" || fail "$name: ffmpeg's values differ: $(cat "$work/$name.ffmpeg.idiff")"

  if [[ $extension == exr ]]; then
    header=$(exrheader "$file") || fail "$name: exrheader cannot read it"
    for line in "red   (0.64 0.33)" "white (0.3127 0.329)" "colorspace (type string): \"$tag\""; do
      grep -qF "$line" <<<"$header" || fail "$name: exrheader shows no '$line': $header"
    done
    type="32-bit floating-point"
    [[ $name == *half ]] && type="16-bit floating-point"
    grep -qF "R, $type" <<<"$header" || fail "$name: channels are not $type: $header"
  fi
  echo "$name: oiiotool, ffmpeg$([[ $extension == exr ]] && echo ", exrheader") agree"
done

# Compositing in linear light onto #336699: the EXR frame as it is, and the
# PNG frame of the same 8-bit render converted to linear and premultiplied;
# back in sRGB the two are within one 8-bit code value.
"$orbulet" render "$scene" --frames 30 --set render.depth=8 --out "$work/comp_#.exr" --quiet
oiiotool --pattern constant:color=0.2,0.4,0.6,1 $size 4 --colorconvert sRGB linear -o "$work/bg.exr"
oiiotool "$work/comp_30.exr" "$work/bg.exr" --over --colorconvert linear sRGB -d uint8 \
  -o "$work/comp_exr.png"
oiiotool -iconfig oiio:UnassociatedAlpha 1 "$work/truth8_30.png" --colorconvert sRGB linear \
  --premult "$work/bg.exr" --over --colorconvert linear sRGB -d uint8 -o "$work/comp_png.png"
idiff -fail 0.0040 -warn 0.0040 "$work/comp_png.png" "$work/comp_exr.png" >"$work/comp.idiff" ||
  fail "linear composites differ: $(cat "$work/comp.idiff")"
echo "readback test: all passed"
