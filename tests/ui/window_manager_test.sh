#!/usr/bin/env bash
# Runs window_manager_test on a private X server (Xvfb) under openbox, and
# reads back what they made of KORVEXW's windows. Skips (77) when either is
# missing; every child is stopped at the end, and nothing waits unbounded.
set -u
probe=$1
for tool in Xvfb openbox xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/packages.txt: xvfb, openbox, x11-utils)"
    exit 77
  fi
done

work=$(mktemp -d)
xserver= wm=
finish() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xserver" ] && kill "$xserver" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# A free display of the server's own choosing.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xserver=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
if ! [ -s "$work/display" ]; then
  echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=":$(tr -d '\n' <"$work/display")"

mkdir -m 700 "$work/runtime" "$work/state"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
if ! timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start:"; cat "$work/openbox.log"; exit 1
fi

QT_QPA_PLATFORM=xcb timeout -k 5 60 "$probe"
