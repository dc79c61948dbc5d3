#!/bin/sh
# Configures and builds the Windows cross build (preset windows-x64-cross)
# in BUILD_DIR, a folder of the calling build's own, with its ctest pointed
# at the flat scenes and the frames folder of this build's Windows tests.
#   cross_build.sh SOURCE_DIR BUILD_DIR FLAT_SCENES_DIR FRAMES_DIR
set -eu
cd "$1"
cmake --preset windows-x64-cross -B "$2" -DORBULET_FLAT_SCENES="$3" -DORBULET_WINDOWS_FRAMES="$4" >/dev/null
# At most four compile jobs: the other tests run beside this build.
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
cmake --build "$2" -j "$jobs"
