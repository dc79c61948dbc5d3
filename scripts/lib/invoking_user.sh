# shellcheck shell=bash
# Running build steps as the person who started a script, even under sudo:
# packages need root, but a build or render made as root leaves build/ and
# the output folders owned by root, and the user's next build fails with
# "Permission denied". Sourced, not run.

# The user behind sudo, when root runs the script through sudo; else empty.
invoking_user() {
  if [[ $(id -u) -eq 0 && -n ${SUDO_USER:-} && ${SUDO_USER} != root ]]; then
    echo "$SUDO_USER"
  fi
}

# Runs the command as the invoking user (see invoking_user), or as is.
as_invoking_user() {
  local user
  user=$(invoking_user)
  if [[ -n $user ]]; then
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

# Gives folders that an earlier run under sudo left owned by root back to
# the invoking user.
reclaim_for_invoking_user() {
  local user path
  user=$(invoking_user)
  [[ -n $user ]] || return 0
  for path in "$@"; do
    if [[ -e $path && $(stat -c %u "$path") -eq 0 ]]; then
      chown -R "$user": "$path"
    fi
  done
}
