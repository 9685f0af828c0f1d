#!/usr/bin/env bash
# Grabs one frame of the desktop game under the X server in DISPLAY, as a PNG,
# once its window shows the ship and the field: 500 green pixels and 1000 red,
# as the end-to-end tests want of the game's first frames. The browser tests
# compare it with the page.
# Usage: tests/web/native-frame.sh GAME OUT.png   (run under environments/with-xvfb)
set -euo pipefail
"$1" >/dev/null 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null || true' EXIT

# The pixel library's count of a colour (tests/pixels.h), built with the
# tests beside the game.
pixels=$(dirname "$1")/tests/pixels

# A loaded machine is slow to open the window and draw in it: two minutes are
# allowed. The field flies past in some 13 s; should it be gone before a frame
# was taken, R lays it out afresh where it began.
begin=$SECONDS window='' green=0 red=0
while [ $((SECONDS - begin)) -lt 120 ]; do
  [ -n "$window" ] || window=$(xdotool search --name '^Orvane 3D$' | head -n1) || true
  if [ -n "$window" ] && import -window "$window" "$2" 2>/dev/null; then
    green=$("$pixels" count "$2" green) red=$("$pixels" count "$2" red)
    [ "$green" -ge 500 ] && [ "$red" -ge 1000 ] && exit 0
    [ "$green" -ge 500 ] && [ "$red" -eq 0 ] && xdotool windowfocus --sync "$window" key r
  fi
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && state=runs || state=ended
echo "waited $((SECONDS - begin)) s for a frame of the game (which $state) with the ship and the" \
  "field, 500 green and 1000 red pixels: its window is ${window:-not there}, the last frame had" \
  "$green green and $red red" >&2
exit 1
