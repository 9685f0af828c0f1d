#!/usr/bin/env bash
# Grabs one frame of the desktop game under the X server in DISPLAY, a second
# after its window opens, as a PNG. The browser tests compare it with the page.
# Usage: tests/web/native-frame.sh GAME OUT.png   (run under scripts/with-xvfb)
set -euo pipefail
"$1" >/dev/null 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --name '^Orvane 3D$' | head -n1)
sleep 1
import -window "$window" "$2"
