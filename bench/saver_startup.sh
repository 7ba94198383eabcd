#!/usr/bin/env bash
# Start-up of the running saver: from the exec of build/bin/glimmerwing -root (150
# butterflies) full screen in a private Xvfb of 1920 by 1080 to its first frame with a
# lit pixel, measured by the preloaded frame counter (bench/frame_counter.c), RUNS times
# (default 5), glow on and off; one line per run, then the medians.
#   bench/saver_startup.sh [RUNS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${2:-build}
source bench/counted_xvfb.sh
counted_xvfb_start saver_startup "$build" "scripts/build build" "-noreset -br" "$build/bin/glimmerwing"
mkdir -p "$work/config"

echo "saver -root -quantity 100 at 1920x1080, exec to the first lit frame, $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
for glow in -glow -no-glow; do
  results=()
  for ((i = 1; i <= runs; ++i)); do
    rm -f "$work/lit.txt"
    DISPLAY=$XVFB_DISPLAY XDG_CONFIG_HOME=$work/config FRAME_COUNTER_LIT_OUT=$work/lit.txt \
      LD_PRELOAD=$counter timeout 30 "$build/bin/glimmerwing" -root -quantity 100 "$glow" \
      >/dev/null 2>&1 || true
    [[ -s "$work/lit.txt" ]] || { echo "saver_startup: no lit frame with $glow" >&2; exit 1; }
    echo "  $glow: $(cat "$work/lit.txt")"
    results+=("$(awk '{ print $2 }' "$work/lit.txt")")
  done
  median=$(printf '%s\n' "${results[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  echo "  $glow: median $median ms to the first lit frame"
done
