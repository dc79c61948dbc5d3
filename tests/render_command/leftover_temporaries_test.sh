#!/usr/bin/env bash
# What a killed render leaves, and the next render in the same folder: a
# real render with a video input and --video, killed with SIGKILL while it
# runs, leaves its video temporary beside the video and its private folder
# of extracted pictures in TMPDIR (and, were it killed while a frame was
# being written, that frame's temporary file, planted here under the name
# the killed process would have given it). A later render writing to the
# same folder with the same TMPDIR removes all of those, and nothing else:
# not the files of a PID still running, not another machine's, not names
# of another pattern, not another user's (as root).
set -euo pipefail
orbulet=$(realpath "$1")
work=$(mktemp -d)
sleeper=
trap '[[ -n $sleeper ]] && kill "$sleeper" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$work/out
export TMPDIR=$work/tmp
mkdir -p "$out" "$TMPDIR"
ffmpeg -hide_banner -loglevel error -f lavfi -i "color=c=#3060c0:s=48x32:r=10:d=4" \
  -c:v ffv1 "$work/in.mkv"
echo '{"input": "in.mkv", "params": {"Birth Rate": 2, "Producer": [24, 16]}}' >"$work/video.json"

"$orbulet" render "$work/video.json" --frames 0-39 --out "$out/f_##.png" \
  --video "$out/clip.mp4" --jobs 1 --threads 1 --quiet 2>"$work/killed.log" &
killed=$!
video_temporary=
for _ in $(seq 1 600); do
  video_temporary=$(compgen -G "$out/.orbulet-*-$killed-video1.mp4" || true)
  [[ -n $video_temporary ]] && compgen -G "$TMPDIR/orbulet-*-$killed-*" >/dev/null && break
  sleep 0.05
done
[[ -n $video_temporary ]] || fail "the render never made its video temporary"
private=$(compgen -G "$TMPDIR/orbulet-*-$killed-*") || fail "the render never made its private folder"
encoder=$(ps -o pid=,args= --ppid "$killed" | awk '/pipe:0/ { print $1 }')
kill -KILL "$killed"
wait "$killed" 2>/dev/null || true
# ffmpeg, in a group of its own, ends when its input closes.
[[ -z $encoder ]] || while kill -0 "$encoder" 2>/dev/null; do sleep 0.05; done
[[ -f $video_temporary && -d $private ]] || fail "SIGKILL left nothing: $(ls -a "$out" "$TMPDIR")"

# The name of a frame's temporary file, made like the video's.
tag=$(basename "$video_temporary")
tag=${tag#.orbulet-}
tag=${tag%-"$killed"-video1.mp4}
frame_temporary=$out/.orbulet-$tag-$killed-7.tmp
echo "half a frame" >"$frame_temporary"

sleep 1000 &
sleeper=$!
kept=("$out/.orbulet-$tag-$sleeper-3.tmp"           # its writer still runs
      "$out/.orbulet-$tag-$sleeper-video1.mp4"
      "$TMPDIR/orbulet-$tag-$sleeper-Ab12Cd"
      "$out/.orbulet-elsewhere-0badf00d-$killed-3.tmp"  # another machine's PID
      "$TMPDIR/orbulet-elsewhere-0badf00d-$killed-Ab12Cd"
      "$out/.orbulet-$killed-3.tmp"                 # not this program's pattern
      "$out/.orbulet-$tag-$killed-3.tmp.keep"
      "$out/orbulet-$tag-$killed-3.tmp")
for file in "${kept[@]}"; do
  case $file in
    */orbulet-*-Ab12Cd) mkdir "$file" ;;
    *) echo keep >"$file" ;;
  esac
done
if [[ $(id -u) -eq 0 ]]; then
  # Another user's leftover is theirs to remove, even with its PID gone.
  others=$out/.orbulet-$tag-$killed-4.tmp
  echo theirs >"$others"
  chown 65534 "$others"
  kept+=("$others")
fi

"$orbulet" render "$work/video.json" --frames 0 --out "$out/g_##.png" --quiet ||
  fail "the later render failed"
for file in "$video_temporary" "$private" "$frame_temporary"; do
  [[ ! -e $file ]] || fail "the later render left $file"
done
for file in "${kept[@]}"; do
  [[ -e $file ]] || fail "the later render removed $file"
done
[[ -f $out/g_00.png ]] || fail "the later render wrote no frame"
# The later render's own private folder went with it.
if compgen -G "$TMPDIR/orbulet-$tag-*" | grep -v -- "-$sleeper-" | grep -q .; then
  fail "private folders left: $(ls "$TMPDIR")"
fi
echo "removed: $(basename "$video_temporary"), $(basename "$private"), $(basename "$frame_temporary"); kept ${#kept[@]}"
echo "leftover temporaries test passed"
