#!/usr/bin/env bash
# Frame rate of the running saver: build/bin/glimmerwing full screen in a private Xvfb
# of 1920 by 1080, glow on, 150 butterflies, for 10 seconds, then frames per second and
# CPU milliseconds per frame, counted by the saver itself from the start of its first
# frame to the end of its last (all its threads, llvmpipe's included; the X server's
# own work is not counted).
#   bench/saver_fps.sh [SECONDS] [BINARY]
# GLOW=-no-glow bench/saver_fps.sh gives the same run without the glow; QUANTITY=0 (20
# butterflies) to 100 (150, the default) another flock.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
binary=${2:-build/bin/glimmerwing}
[[ -x "$binary" ]] || { echo "saver_fps: $binary is not built (scripts/build build)" >&2; exit 1; }

source tests/support/xvfb.sh

work=$(mktemp -d)
saver_pid=
cleanup() {
  [[ -n "$saver_pid" ]] && kill "$saver_pid" 2>/dev/null || true
  [[ -n "$saver_pid" ]] && wait "$saver_pid" 2>/dev/null || true
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
xvfb_start 1920x1080x24 -noreset -br || exit 1

mkdir -p "$work/home"
env -u XSCREENSAVER_WINDOW -u WAYLAND_DISPLAY DISPLAY="$XVFB_DISPLAY" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  GLIMMERWING_FRAME_REPORT=1 "$binary" -s -quantity "${QUANTITY:-100}" "${GLOW:--glow}" 2>"$work/report" &
saver_pid=$!
sleep "$seconds.3"  # the start-up before the first frame takes a few tenths
kill -TERM "$saver_pid"
wait "$saver_pid" || { echo "saver_fps: the saver failed: $(cat "$work/report")" >&2; exit 1; }
saver_pid=

glow=on
[[ "${GLOW:--glow}" == -no-glow ]] && glow=off
echo "saver full screen 1920x1080, glow $glow, quantity ${QUANTITY:-100}, $(nproc) CPUs, $seconds s," \
  "load $(cut -d' ' -f1-3 /proc/loadavg):"
sed -e 's/^[^:]*: /  /' "$work/report"
