#!/bin/sh
# Fails when the host-core-only program needs a shared library that only the
# tools may use (image files, oneTBB).
set -eu
needed=$(readelf -d "$1" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
echo "$needed"
if echo "$needed" | grep -Ei 'OpenImageIO|tbb|OpenEXR|png'; then
  echo "the host core pulled in a library beyond the standard one" >&2
  exit 1
fi
