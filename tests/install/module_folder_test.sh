#!/usr/bin/env bash
# An install configured with another module folder loads its module from
# there: configures this source tree with -DORBULET_MODULE_INSTALL_DIR=lib/vq
# and a temporary prefix, builds what an install holds (the targets its
# install rules name), installs it, and checks that the module is in lib/vq
# alone and that both the installed command and the installed frei0r filter
# (in ffmpeg) load it and render the same frame.
#   module_folder_test.sh SOURCE_DIR BUILD_DIR [COMPILER_LAUNCHER]
# BUILD_DIR is the calling build. The second tree is made beside it, at the
# same depth, so that a compiler cache shared with the calling build (with
# its base folder at or above the source and without hashing the working
# folder, as .ci/run sets it) hands back every object whose compile line is
# the same: only the few files that take the install folders as definitions
# are compiled again.
set -euo pipefail
source_dir=$1
calling_build=$2
launcher=${3:-}
work=$(mktemp -d)
tree=$(mktemp -d "$(dirname "$calling_build")/$(basename "$calling_build")-module-folder.XXXXXX")
trap 'rm -rf "$work" "$tree"' EXIT
prefix=$work/prefix

launch=()
[[ -n $launcher ]] && launch=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher")
cmake -S "$source_dir" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBULET_WERROR=ON -DORBULET_MODULE_INSTALL_DIR=lib/vq -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${launch[@]}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
# At most four compile jobs: the other tests run beside this build.
jobs=$(nproc)
(( jobs > 4 )) && jobs=4
cmake --build "$tree" -j "$jobs" \
  --target orbulet orbulet_frei0r orbulet_frei0r_editor_files vq_orbulet orbulet_image_library \
  orbulet_panel \
  >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; exit 1; }
cmake --install "$tree" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -f $prefix/lib/vq/VQOrbulet.so ]] || fail "no module in $prefix/lib/vq"
[[ ! -e $prefix/lib/orbulet/VQOrbulet.so ]] || fail "a module in the default folder too"
[[ -f $prefix/lib/frei0r-1/orbulet.so ]] || fail "no frei0r filter in $prefix/lib/frei0r-1"

cd "$work"
# The command finds the module by itself (no --module) and renders with it.
"$prefix/bin/orbulet" about >about.txt || fail "the installed command did not load its module"
printf '{"input": "in_00.png", "fps": 30, "params": {}}\n' >scene.json
ffmpeg -v error -f lavfi -i "testsrc2=size=96x54:rate=30" -vf format=rgba -frames:v 1 \
  -c:v png -pix_fmt rgba -start_number 0 in_%02d.png
"$prefix/bin/orbulet" render scene.json --frames 0 --out ref_##.png --quiet ||
  fail "the installed command did not render"

# The panel loads from the install folder: the installed preview serves and
# prints its address (then it is stopped by its PID).
"$prefix/bin/orbulet" preview scene.json --out-dir panel >panel.txt 2>&1 &
panel=$!
for _ in $(seq 100); do
  grep -q "http://127.0.0.1" panel.txt && break
  kill -0 "$panel" 2>/dev/null || break
  sleep 0.1
done
kill "$panel" 2>/dev/null || true
wait "$panel" || true
grep -q "http://127.0.0.1" panel.txt || { cat panel.txt; fail "the installed panel did not start"; }

# The filter finds the module from its own folder.
FREI0R_PATH=$prefix/lib/frei0r-1 ffmpeg -v error -f lavfi -i "testsrc2=size=96x54:rate=30" \
  -vf "frei0r=orbulet" -frames:v 1 -c:v png -pix_fmt rgba -start_number 0 out_%02d.png \
  2>ffmpeg.log || { cat ffmpeg.log; fail "ffmpeg did not run the installed filter"; }
cmp -s out_00.png ref_00.png || idiff out_00.png ref_00.png >/dev/null 2>&1 ||
  fail "the filter's frame differs from the command's"
echo "module in lib/vq: loaded by orbulet and by the frei0r filter in ffmpeg"
