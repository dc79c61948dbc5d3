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
