#!/usr/bin/env bash
# InstalledReadMe.sh PREFIX: starts the installed editor on a virtual display, chooses
# Help > "View ReadMe File" with the keyboard and checks that the desktop was asked to open the
# installed ReadMe.txt. A stand-in xdg-open on the PATH records what it is given.
set -euo pipefail
prefix=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home"
cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
echo "\$1" >>"$work/opened"
SCRIPT
chmod +x "$work/bin/xdg-open"

export PATH="$work/bin:$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
# Display numbers from 140 keep clear of the other tests that start Xvfb at the same time.
xvfb-run -a -n 140 -s "-screen 0 1024x768x24" bash -c '
  "$1/bin/kelto" >/dev/null 2>&1 & app=$!
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "^Untitled - Kelto 3 Beta" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "the installed editor showed no window"; kill $app; exit 1; }
  sleep 1
  # Without a window manager the keyboard goes to the window given the focus.
  xdotool mousemove 300 40
  xdotool windowfocus "$window"
  xdotool key alt+h
  sleep 0.5
  xdotool key Return
  for _ in $(seq 100); do [ -s "$2/opened" ] && break; sleep 0.2; done
  kill $app; wait $app 2>/dev/null || true
' bash "$prefix" "$work"

expected="file://$prefix/share/kelto/ReadMe.txt"
if [ ! -s "$work/opened" ]; then
  echo "the installed editor asked the desktop to open nothing" >&2
  exit 1
fi
if ! grep -qxF "$expected" "$work/opened"; then
  echo "the installed editor opened $(cat "$work/opened") instead of $expected" >&2
  exit 1
fi
