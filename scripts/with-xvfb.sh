#!/usr/bin/env bash
# Runs a command with a private Xvfb display (window tests). Wine must see DISPLAY before the
# first Wine process of the prefix starts. Xvfb picks a free display number itself: probing
# for one here raced with window tests starting at the same time, which then shared a display
# that the first to finish took away. QV_XVFB_SCREEN sets the screen's size (1920x1080).
set -euo pipefail
fifo=$(mktemp -u /tmp/qv-xvfb.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${QV_XVFB_SCREEN:-1920x1080}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$fifo"' EXIT
read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$number "$@"
