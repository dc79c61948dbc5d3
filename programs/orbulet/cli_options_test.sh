#!/usr/bin/env bash
# The orbulet command's own option handling, run as a user runs it:
# program options after the subcommand, --threads limits, the exit status
# of each kind of failure with its message and suggestion, --version, and a
# scene edit reaching the render.
set -euo pipefail
orbulet=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect STATUS TEXT COMMAND...: the command exits with STATUS and prints
# TEXT on stdout or stderr.
expect() {
  local status=$1 text=$2
  shift 2
  local output code=0
  output=$("$@" 2>&1) || code=$?
  [[ $code -eq $status ]] || fail "$* exited $code, not $status; output: $output"
  grep -qF -- "$text" <<<"$output" || fail "$* printed no '$text'; output: $output"
}

module=$(dirname "$orbulet")/VQOrbulet.so
expect 0 "VQ Orbulet" "$orbulet" about --module "$module"
expect 0 "VQ Orbulet" "$orbulet" --module "$module" about
expect 0 "orbulet 1." "$orbulet" --version
expect 0 "module $module: 1." "$orbulet" --version --module "$module"

# One status per cause: 2 usage, 3 a scene or input that can never render,
# 4 I/O and resources (worth a retry).
demo=$examples/demo.json
echo '{"width": 8, "height": 8, "params": {"Brith Rate": 3}}' >"$work/typo.json"
echo '{"input": "'"$work"'/in.####.png"}' >"$work/sequence.json"
echo '{"width": 16, "height": 16, "input": {"color": "#D04020"}}' >"$work/solid.json"
"$orbulet" render "$work/solid.json" --frames 0 --out "$work/in.####.png" --quiet
touch "$work/a_file"
expect 2 "rendr: did you mean render?" "$orbulet" rendr "$demo"
expect 2 "slrum: did you mean slurm?" "$orbulet" farm slrum
expect 2 "--frame: did you mean --frames?" "$orbulet" render "$demo" --frame 3 --out "$work/a_#.png"
expect 2 "--jbos: did you mean --jobs?" "$orbulet" render "$demo" --frames 0 --out "$work/a_#.png" --jbos 2
expect 2 "--modle: did you mean --module?" "$orbulet" about --modle "$module"
expect 2 "File does not exist: absent.json" "$orbulet" render absent.json --frames 0 --out "$work/a_#.png"
expect 2 "bad frame range \"4-\"" "$orbulet" render "$demo" --frames 1,4- --out "$work/a_#.png"
expect 2 "--alpha: sideways not in" "$orbulet" render "$demo" --frames 0 --out "$work/a_#.png" --alpha sideways
expect 2 "not in range 0 to 1024" \
  "$orbulet" render "$demo" --frames 0 --out "$work/a_#.png" --threads 100000
expect 2 "--jobs: Value -1 not in range 0 to 1024" \
  "$orbulet" render "$demo" --frames 0 --out "$work/a_#.png" --jobs -1
expect 3 'no such parameter (did you mean "Birth Rate"?)' \
  "$orbulet" render "$work/typo.json" --frames 0 --out "$work/a_#.png"
expect 3 "the input sequence has no" \
  "$orbulet" render "$work/sequence.json" --frames 0-1 --out "$work/s_#.png"
[[ -f $work/s_0.png ]] || fail "the sequence's frame 0 was not written before frame 1 failed"
expect 4 "effect module not found: 'absent.so'" "$orbulet" about --module absent.so
expect 4 "$work/a_file" "$orbulet" render "$demo" --frames 0 --out "$work/a_file/a_#.png"
expect 0 "this process may use " \
  "$orbulet" render "$examples/demo.json" --frames 0 --out "$work/b_#.png" --threads 1024
[[ -f $work/b_0.png ]] || fail "no frame written with --threads capped"

expect 0 "demo.json: ok" "$orbulet" check "$examples/demo.json"
echo '{"width": 8, "height": 8, "params": {"Velocity": "x", "Radius Q": 1}}' >"$work/bad.json"
expect 3 "2 problems" "$orbulet" check "$work/bad.json"

expect 0 "frame 3: " "$orbulet" render "$examples/demo.json" --frames 3 --out "$work/c_#.png" \
  --set render.depth=16 --set "Animation=Vortex"
oiiotool --info "$work/c_3.png" | grep -q uint16 || fail "--set render.depth=16 wrote $(oiiotool --info "$work/c_3.png")"

expect 0 '"Blob Influence": 1.0' "$orbulet" scene --template
echo "cli options: all passed"
