#!/usr/bin/env bash
# The real command under real limits set with ulimit in a child shell: a
# thread or an allocation that cannot be had must end the render with a
# clear error naming what ran short and the frames not written (exit 4:
# resources, worth a retry), never with std::terminate (134) or a bare
# "std::bad_alloc", and leave no temporary file.
#
# The process limit (ulimit -u) counts every process of the user, so those
# cases run as a user of their own, which needs root; elsewhere they are
# left out (the address-space cases run for anyone).
set -euo pipefail
orbulet=$1
scene=$(dirname "$0")/small_scene.json
work=$(mktemp -d)
# The other user's outputs: in a folder that user can reach whatever TMPDIR is.
shared=$(mktemp -d /tmp/orbulet-limits.XXXXXX)
chmod 755 "$shared"
trap 'rm -rf "$work" "$shared"' EXIT
# A user no other process runs as.
uid=$((62000 + $$ % 3000))

fail() { echo "FAIL: $*" >&2; exit 1; }

# case: NAME LIMIT EXPECTED_STATUS EXPECTED_TEXT -- ARGS...
run_case() {
  local name=$1 limit=$2 expected=$3 text=$4
  shift 5
  local dir=$work/$name
  [[ $limit == -u* ]] && dir=$shared/$name
  mkdir -p "$dir"
  chmod 777 "$dir"
  local status=0
  local command="ulimit $limit; exec \"\$0\" render \"\$1\" --out \"\$2/f_####.png\" --set render.depth=8 --quiet \"\${@:3}\""
  if [[ $limit == -u* ]]; then
    as_other_user bash -c "$command" "$orbulet" "$scene" "$dir" "$@" >"$dir/out.log" 2>"$dir/err.log" ||
      status=$?
  else
    bash -c "$command" "$orbulet" "$scene" "$dir" "$@" >"$dir/out.log" 2>"$dir/err.log" ||
      status=$?
  fi
  local err
  err=$(cat "$dir/err.log")
  echo "$name ($limit $*): status $status: $err"
  [[ $status -eq $expected ]] || fail "$name: status $status, expected $expected"
  grep -qF -- "$text" <<<"$err" || fail "$name: no '$text' in: $err"
  if grep -qE "terminate called|std::bad_alloc|what\(\)" <<<"$err"; then
    fail "$name: a raw exception reached the user: $err"
  fi
  if compgen -G "$dir/.orbulet-*" >/dev/null; then fail "$name: temporary files left: $(ls -a "$dir")"; fi
  local frames
  frames=$(compgen -G "$dir/f_*.png" | wc -l || true)
  if [[ $expected -eq 0 ]]; then
    [[ $frames -gt 0 ]] || fail "$name: exit 0 without frames"
  elif [[ $frames -gt 0 ]]; then
    # Whatever was written is named as written; the rest as not written.
    grep -q "not written: frames" <<<"$err" || fail "$name: $frames frames, no list of the rest"
  fi
}

as_other_user() { setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"; }
if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null; then
  echo "not root: the thread-limit cases are left out"
elif ! as_other_user "$orbulet" about >/dev/null 2>&1; then
  echo "another user cannot run $orbulet (a private folder): the thread-limit cases are left out"
else
  # The libraries the command loads start threads of their own: the least
  # limit under which it runs at all (orbulet about starts no thread).
  base=0
  for limit in $(seq 2 64); do
    # (A limit below it ends the command in a library's start-up, before
    # any of its own code runs.)
    if (as_other_user bash -c "ulimit -u $limit; exec \"\$0\" about" "$orbulet") >/dev/null 2>&1; then
      base=$limit
      break
    fi
  done
  [[ $base -gt 0 ]] || fail "orbulet about does not run under any process limit up to 64"
  echo "the command runs under ulimit -u $base"
  # The default jobs and a job's threads follow the cores: with fewer of
  # them the render needs fewer threads than these limits leave, and runs.
  cores=$(nproc)
  if [[ $cores -ge 3 ]]; then
    # By default a render of 4 frames runs at least 3 jobs here.
    run_case threads_default "-u $((base + 1))" 4 "could start only" -- --frames 0-3
  fi
  if [[ $cores -ge 4 ]]; then
    run_case threads_one_job "-u $((base + 2))" 4 "No frame was written" -- --frames 0-3 --jobs 1 --threads 4
  fi
  run_case threads_many_jobs "-u $((base + 4))" 4 "use fewer jobs" -- --frames 0-7 --jobs 8 --threads 1
  run_case threads_enough "-u $((base + 8))" 0 "" -- --frames 0-3 --jobs 1 --threads 2
fi
# A narrowed CPU set: every default thread count follows it, so no runner
# is asked for more threads than the set holds and nothing is printed, also
# with --quiet; the files are those of the whole machine's run.
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
mkdir -p "$work/all"
"$orbulet" render "$scene" --frames 0-3 --out "$work/all/f_####.png" --set render.depth=8 --quiet
for args in "" "--jobs 1" "--jobs 2 --threads 0" "--jobs 1 --threads 0"; do
  dir=$work/cpu_set_${args// /_}
  mkdir -p "$dir"
  taskset -c "$cpu" "$orbulet" render "$scene" --frames 0-3 --out "$dir/f_####.png" \
    --set render.depth=8 --quiet $args 2>"$dir/err.log"
  [[ ! -s $dir/err.log ]] || fail "taskset -c $cpu, '$args': $(cat "$dir/err.log")"
  for file in "$work"/all/f_*.png; do
    cmp -s "$file" "$dir/$(basename "$file")" || fail "taskset -c $cpu, '$args': $(basename "$file") differs"
  done
  echo "cpu set $cpu, '$args': quiet, same files"
done
echo "resource limits test passed"
