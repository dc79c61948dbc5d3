#!/usr/bin/env bash
# The orbulet command's own option handling, run as a user runs it:
# program options after the subcommand, --threads limits, check's exit
# status and a scene edit reaching the render.
set -euo pipefail
orbulet=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect STATUS TEXT COMMAND...: the command exits with STATUS (0 or
# nonzero) and prints TEXT on stdout or stderr.
expect() {
  local status=$1 text=$2
  shift 2
  local output code=0
  output=$("$@" 2>&1) || code=$?
  if [[ $status == 0 && $code -ne 0 ]] || [[ $status != 0 && $code -eq 0 ]]; then
    fail "$* exited $code; output: $output"
  fi
  grep -qF -- "$text" <<<"$output" || fail "$* printed no '$text'; output: $output"
}

module=$(dirname "$orbulet")/VQOrbulet.so
expect 0 "VQ Orbulet" "$orbulet" about --module "$module"
expect 0 "VQ Orbulet" "$orbulet" --module "$module" about
expect nonzero "effect module not found: 'absent.so'" "$orbulet" about --module absent.so

expect nonzero "not in range 0 to 1024" \
  "$orbulet" render "$examples/demo.json" --frames 0 --out "$work/a_#.png" --threads 100000
expect nonzero "--jobs: Value -1 not in range 0 to 1024" \
  "$orbulet" render "$examples/demo.json" --frames 0 --out "$work/a_#.png" --jobs -1
expect 0 "hardware threads; using " \
  "$orbulet" render "$examples/demo.json" --frames 0 --out "$work/b_#.png" --threads 1024
[[ -f $work/b_0.png ]] || fail "no frame written with --threads capped"

expect 0 "demo.json: ok" "$orbulet" check "$examples/demo.json"
echo '{"width": 8, "height": 8, "params": {"Velocity": "x", "Radius Q": 1}}' >"$work/bad.json"
expect nonzero "2 problems" "$orbulet" check "$work/bad.json"

expect 0 "frame 3: " "$orbulet" render "$examples/demo.json" --frames 3 --out "$work/c_#.png" \
  --set render.depth=16 --set "Animation=Vortex"
oiiotool --info "$work/c_3.png" | grep -q uint16 || fail "--set render.depth=16 wrote $(oiiotool --info "$work/c_3.png")"

expect 0 '"Blob Influence": 1.0' "$orbulet" scene --template
echo "cli options: all passed"
