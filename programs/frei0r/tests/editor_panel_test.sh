#!/usr/bin/env bash
# Opens a project saved with the effect in Kdenlive or Shotcut, each under an
# X server of its own (Xvfb) and with the descriptions this build installs,
# selects the clip and reads the editor's panel back (OCR): the effect is
# found in the editor's list and its controls are shown by name with the
# project's values.
#
#   editor_panel_test.sh EDITOR SHARE_DIR FILTER_DIR PROJECT_DIR [SCREENSHOT]
#
# EDITOR: kdenlive or shotcut. SHARE_DIR holds kdenlive/effects/ and
# shotcut/qml/filters/orbulet/ (build/<preset>/share), FILTER_DIR orbulet.so
# and the module, PROJECT_DIR the saved projects (tests/editors). SCREENSHOT,
# when given, receives the panel. The programs are started here and stopped
# by their process ids.
set -euo pipefail

editor=$1
share=$(realpath "$2")
filter_dir=$(realpath "$3")
projects=$(realpath "$4")
screenshot=${5:+$(realpath -m "$5")}

work=$(mktemp -d)
pids=()
# Asks each started program (and its children: dbus-run-session's bus and
# editor) to stop, and kills what has not after five seconds.
stop_started() {
  local signal=$1 pid child
  for pid in "${pids[@]}"; do
    for child in $(pgrep -P "$pid"); do kill "-$signal" "$child" 2>/dev/null || true; done
    kill "-$signal" "$pid" 2>/dev/null || true
  done
}
cleanup() {
  stop_started TERM
  for _ in $(seq 50); do
    local running=0 pid
    for pid in "${pids[@]}"; do
      if kill -0 "$pid" 2>/dev/null || [[ -n $(pgrep -P "$pid") ]]; then running=1; fi
    done
    ((running == 0)) && break
    sleep 0.1
  done
  stop_started KILL
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
mkdir -p home/run
chmod 700 home/run
export HOME=$work/home XDG_RUNTIME_DIR=$work/home/run FREI0R_PATH=$filter_dir
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8

ffmpeg -v error -f lavfi -i testsrc2=size=640x360:rate=25 -frames:v 46 -c:v png clip25.mov

# An X server on a display number of its own choosing.
exec 3>display
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >xvfb.log 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [[ -s display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -1 display)

# Where each editor's clip and panel lie in its first-run layout on this
# screen, and the words its panel must show for the changed project.
case $editor in
  kdenlive)
    sed "s|@FOLDER@|$work|" "$projects/kdenlive_changed.kdenlive" >project.kdenlive
    XDG_DATA_DIRS=$share:/usr/local/share:/usr/share dbus-run-session -- kdenlive project.kdenlive \
      >editor.log 2>&1 &
    pids+=($!)
    clicks=("181 628")
    panel=390:290:652:418
    words=(Orbulet Animation Vortex "Light Type" "Point Light" "Influence Map")
    ;;
  shotcut)
    # Shotcut reads filters only from beside its own binary: a private copy
    # of it whose share/shotcut/qml/filters holds Debian's filters and ours.
    mkdir -p app/bin app/share/shotcut/qml/filters
    cp /usr/bin/shotcut app/bin/shotcut
    ln -s /usr/share/shotcut/translations app/share/shotcut/translations
    for entry in /usr/share/shotcut/qml/*; do
      [[ $(basename "$entry") == filters ]] || ln -s "$entry" app/share/shotcut/qml/
    done
    ln -s /usr/share/shotcut/qml/filters/* app/share/shotcut/qml/filters/
    ln -s "$share/shotcut/qml/filters/orbulet" app/share/shotcut/qml/filters/orbulet
    cp "$projects/shotcut_changed.mlt" project.mlt
    app/bin/shotcut project.mlt >editor.log 2>&1 &
    pids+=($!)
    clicks=("161 547" "103 397")
    panel=620:300:0:120
    # The list's selected row (Orbulet) reads badly; the log says Shotcut
    # listed it. Producer Y is the changed 49.3 %.
    words=("Radius X" "Producer Y (% of height)" 49 Direction 360.0 Velocity "Longevity (sec)")
    ;;
  *)
    echo "unknown editor $editor" >&2
    exit 2
    ;;
esac

# The editor loads the project in its own time: click the clip, read the
# panel, until every word is there or three minutes have passed (a round
# takes seconds on a loaded machine, so the limit is time, not rounds).
missing=("${words[@]}")
deadline=$((SECONDS + 180))
while ((SECONDS < deadline)); do
  sleep 3
  for click in "${clicks[@]}"; do
    # shellcheck disable=SC2086
    xdotool mousemove $click click 1 2>/dev/null || true
    sleep 1
  done
  ffmpeg -v error -y -f x11grab -video_size 1600x1000 -i "$DISPLAY" -frames:v 1 screen.png || continue
  # Twice the size, dark text on light: what OCR reads best.
  ffmpeg -v error -y -i screen.png -vf "crop=$panel,scale=iw*2:ih*2,negate" panel.png
  tesseract panel.png text >/dev/null 2>&1 || continue
  missing=()
  for word in "${words[@]}"; do
    grep -qF "$word" text.txt || missing+=("$word")
  done
  ((${#missing[@]} == 0)) && break
done
[[ -n $screenshot ]] && ffmpeg -v error -y -i screen.png -vf "crop=$panel" "$screenshot"
if ((${#missing[@]} > 0)); then
  echo "$editor: the panel does not show: ${missing[*]}; it read:" >&2
  cat text.txt >&2 || true
  exit 1
fi
if [[ $editor == shotcut ]] && ! grep -aq 'added filter "Orbulet"' editor.log; then
  echo "shotcut: Orbulet is not in its list of filters" >&2
  exit 1
fi
echo "$editor: the panel shows ${words[*]}"
