#!/bin/sh
# Runs the cross build's tests, the Windows test host once per stamping copy,
# under Wine in one temporary prefix that the first run creates and this
# script removes. Frames of an earlier run are removed first, so that only
# this run's frames reach the comparison.
#   run_test_host_under_wine.sh CROSS_BUILD_DIR FRAMES_DIR
set -eu
cross_build=$1
frames=$2
rm -rf "$frames"
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/orbulet-wine.XXXXXX")
export WINEPREFIX
trap 'rm -rf "$WINEPREFIX"' EXIT
ctest --test-dir "$cross_build" --output-on-failure --no-tests=error
