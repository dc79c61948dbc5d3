# shellcheck shell=bash
# Debian package helpers for the scripts that install what they need.
# Sourced, not run: callers keep their own messages and the root check.

# Prints, one a line, those of the named packages that dpkg does not list as
# installed.
missing_debian_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$package"
    fi
  done
}

# Installs the named packages without questions or recommended extras (needs
# root).
install_debian_packages() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "$@"
}

# ensure_debian_packages WHO PACKAGE...: installs those that are missing, as
# root directly or through sudo; says what to run and fails without either.
ensure_debian_packages() {
  local who=$1
  shift
  local missing
  mapfile -t missing < <(missing_debian_packages "$@")
  ((${#missing[@]} == 0)) && return 0
  echo "$who: installing ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    install_debian_packages "${missing[@]}"
  elif command -v sudo >/dev/null; then
    sudo bash -c "source scripts/lib/apt.sh && install_debian_packages $(printf '%q ' "${missing[@]}")"
  else
    echo "$who: these Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root:  apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}
