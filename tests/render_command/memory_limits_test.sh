#!/usr/bin/env bash
# The real command under real memory limits (ulimit in a child shell, and a
# control group where one can be made): a render that cannot fit one frame
# is refused before its first frame, saying what it needs and which limit
# stops it (exit 4); one that fits fewer frames in flight than asked runs
# with fewer, says so once, and then really completes under the limit (so
# the budget is no less than what the render takes); one that fits runs
# unchanged. Images whose header declares more than the file can hold, or
# than the limits leave, are refused before they are decoded.
set -euo pipefail
orbulet=$1
work=$(mktemp -d)
cgroup=""
cleanup() {
  [[ -n $cgroup ]] && rmdir "$cgroup" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# One core, so that the threads besides the jobs are the same on any
# machine, and 8 MiB thread stacks.
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')

# A float render of a 1500 x 1500 layer at high quality: about a hundred MiB
# for the layer's float form and tables, as much again for each frame.
cat >"$work/float.json" <<'EOF'
{"width": 1500, "height": 1500, "input": {"color": "#336699"},
 "params": {"Producer": [750, 750], "Birth Rate": 0.5},
 "render": {"depth": 32, "quality": "high"}}
EOF
cat >"$work/tall.json" <<'EOF'
{"width": 1, "height": 30000, "input": {"color": "#336699"}}
EOF
# A PNG header declaring 30000 x 30000 16-bit pixels, in 69 bytes.
python3 - "$work" <<'EOF'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
header = struct.pack('>IIBBBBB', 30000, 30000, 16, 6, 0, 0, 0)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b'\0' * 4)) + chunk(b'IEND', b'')
open(sys.argv[1] + '/liar.png', 'wb').write(png)
EOF
echo '{"input": "liar.png"}' >"$work/liar.json"
mkdir -p "$work/seq"
"$orbulet" render "$(dirname "$0")/small_scene.json" --frames 0 --set render.depth=8 \
  --out "$work/seq/in_####.png" --quiet
cp "$work/liar.png" "$work/seq/in_0001.png"
echo '{"input": "seq/in_####.png"}' >"$work/sequence.json"

# run NAME LIMITS EXPECTED_STATUS -- RENDER ARGS...: the render under
# `ulimit LIMITS` on one core; its stderr in $err, its folder in $dir.
run() {
  local name=$1 limits=$2 expected=$3
  shift 4
  dir=$work/$name
  mkdir -p "$dir"
  local status=0
  taskset -c "$cpu" bash -c "ulimit -s 8192 $limits; exec \"\$0\" render \"\$@\"" \
    "$orbulet" "$@" --out "$dir/f_####.exr" --quiet >"$dir/out.log" 2>"$dir/err.log" || status=$?
  err=$(cat "$dir/err.log")
  echo "$name (ulimit $limits): status $status: $err"
  [[ $status -eq $expected ]] || fail "$name: status $status, expected $expected"
  if grep -qE "terminate called|bad_alloc|what\(\)" <<<"$err"; then
    fail "$name: a raw exception reached the user: $err"
  fi
}
expect() { grep -qF -- "$1" <<<"$err" || fail "no '$1' in: $err"; }
no_frames() {
  if compgen -G "$dir/f_*" >/dev/null; then fail "frames written: $(ls "$dir")"; fi
}
# The figures of a refusal: "needs N ... and P for each frame in flight ...
# with M already mapped": $need, $per_frame and $mapped in MiB (a size of
# GiB is shown to a tenth).
mib() {
  awk -v size="$1" 'BEGIN { split(size, part, " "); printf "%d", part[2] == "GiB" ? part[1] * 1024 : part[1] }'
}
figures() {
  local size='\([0-9.]* [MG]iB\)'
  need=$(mib "$(sed -n "s/.*the render needs $size.*/\\1/p" <<<"$err")")
  per_frame=$(mib "$(sed -n "s/.* and $size for each frame in flight.*/\\1/p" <<<"$err")")
  mapped=$(mib "$(sed -n "s/.* with $size already mapped.*/\\1/p" <<<"$err")")
  [[ $need -gt 0 && $per_frame -gt 0 && $mapped -gt 0 ]] || fail "no figures in: $err"
  echo "figures: need $need MiB, $per_frame MiB a frame, $mapped MiB mapped"
}

# Not one frame fits: refused before rendering, by each kind of limit.
run as_refused "-v $((400 * 1024))" 4 -- "$work/float.json" --frames 0-5 --jobs 6
expect "not enough memory for one frame"
expect "the address-space limit (ulimit -v, 400 MiB with"
expect "No frame was written"
no_frames
figures
run data_refused "-d $((300 * 1024))" 4 -- "$work/float.json" --frames 0-5 --jobs 6
expect "the data limit (ulimit -d, 300 MiB with"
no_frames

# Room for three of the six jobs asked: each more job takes a frame's
# buffers and a thread's stack and arena (8 + 64 MiB). The render then
# runs to its end under the limit.
limit=$((mapped + need + (5 * (per_frame + 72)) / 2))
run as_lowered "-v $((limit * 1024))" 0 -- "$work/float.json" --frames 0-5 --jobs 6
expect "warning: 3 of the 6 jobs asked run, as many frames in flight as fit in memory"
[[ $(grep -c "jobs asked run" <<<"$err") -eq 1 ]] || fail "the warning is not said once: $err"
[[ $(compgen -G "$dir/f_*.exr" | wc -l) -eq 6 ]] || fail "not every frame written: $(ls "$dir")"

# Unlimited: nothing said, the same files.
run unlimited "" 0 -- "$work/float.json" --frames 0-5 --jobs 6
[[ -z $err ]] || fail "unlimited: $err"
for file in "$work"/as_lowered/f_*.exr; do
  cmp -s "$file" "$work/unlimited/$(basename "$file")" || fail "$(basename "$file") differs"
done

# 10,000 frames of 1 x 30000 make a contact sheet of 504 x 3,001,804 pixels:
# refused before the first frame, not after the last.
run sheet_refused "-v $((2048 * 1024))" 4 -- "$work/tall.json" --frames 0-9999 \
  --contact-sheet "$work/sheet_refused/sheet.png" --set render.depth=32
expect "not enough memory for one frame"
no_frames

# A header declaring more pixels than the file holds: refused from the
# header (exit 3), as a still input and as a sequence's picture, in a
# process that could not even allocate what it declares.
run liar_image "-v $((1024 * 1024))" 3 -- "$work/liar.json" --frames 0
expect "it declares 30000 x 30000 pixels, more than its 69 bytes can hold"
run liar_picture "-v $((1024 * 1024))" 3 -- "$work/sequence.json" --frames 0-1 --set render.depth=32
expect "in_0001.png: it declares 30000 x 30000 pixels"

# A control group's memory limit, where this process may make one (root
# with the memory controller: version 2, or version 1's hierarchy).
own=$(sed -n 's/^0::\(.*\)$/\1/p' /proc/self/cgroup)
own_v1=$(sed -n 's/^[0-9]*:memory:\(.*\)$/\1/p' /proc/self/cgroup)
if [[ -n $own && -w /sys/fs/cgroup$own && $(cat "/sys/fs/cgroup$own/cgroup.controllers" 2>/dev/null) == *memory* ]] &&
  mkdir "/sys/fs/cgroup$own/orbulet-memory-$$" 2>/dev/null; then
  cgroup=/sys/fs/cgroup$own/orbulet-memory-$$
  limit_file=$cgroup/memory.max
elif [[ -n $own_v1 ]] && mkdir "/sys/fs/cgroup/memory$own_v1/orbulet-memory-$$" 2>/dev/null; then
  cgroup=/sys/fs/cgroup/memory$own_v1/orbulet-memory-$$
  limit_file=$cgroup/memory.limit_in_bytes
fi
if [[ -n $cgroup ]] && echo $((200 << 20)) >"$limit_file" 2>/dev/null; then
  dir=$work/cgroup_refused
  mkdir -p "$dir"
  status=0
  taskset -c "$cpu" bash -c "echo \$\$ >\"\$0/cgroup.procs\" && exec \"\$1\" render \"\$2\" \
    --frames 0-5 --jobs 6 --out \"\$3/f_####.exr\" --quiet" "$cgroup" "$orbulet" \
    "$work/float.json" "$dir" 2>"$dir/err.log" || status=$?
  err=$(cat "$dir/err.log")
  echo "cgroup_refused (memory limit 200 MiB): status $status: $err"
  [[ $status -eq 4 ]] || fail "cgroup: status $status, expected 4"
  expect "the control group's memory limit (200 MiB with"
  no_frames
else
  echo "no control group can be made here: the control group case is left out"
fi
echo "memory limits test passed"
