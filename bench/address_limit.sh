#!/usr/bin/env bash
# The saver under address-space limits: build/bin/glimmerwing -root -quantity 100 -glow
# full screen in a private Xvfb of 1920 by 1080, for SECONDS under each `ulimit -v` (KiB;
# "unlimited" too), then its threads, its peak address space (VmPeak), its frames per
# second (its own report) and its exit status on SIGTERM. MALLOC_ARENA_MAX=1 and
# LP_NUM_THREADS=N in the environment apply to every run, for the address space a
# given count of threads and arenas takes.
#   bench/address_limit.sh [SECONDS] [LIMIT...]   (default 4 unlimited 1000000 500000 400000)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-4}
shift || true
limits=("$@")
[[ ${#limits[@]} -gt 0 ]] || limits=(unlimited 1000000 500000 400000)
binary=${BINARY:-build/bin/glimmerwing}
[[ -x "$binary" ]] || { echo "address_limit: $binary is not built (scripts/build build)" >&2; exit 2; }

source tests/support/xvfb.sh
work=$(mktemp -d)
cleanup() {
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
xvfb_start 1920x1080x24 -noreset -br || exit 2
mkdir -p "$work/home"

echo "glimmerwing -root -quantity 100 -glow at 1920x1080, $(nproc) CPUs, $seconds s a run," \
  "LP_NUM_THREADS=${LP_NUM_THREADS:-unset} MALLOC_ARENA_MAX=${MALLOC_ARENA_MAX:-unset}," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %8s %12s %s\n' "ulimit -v" threads "VmPeak KiB" "status, report"
for limit in "${limits[@]}"; do
  (
    ulimit -v "$limit"
    env -u XSCREENSAVER_WINDOW -u WAYLAND_DISPLAY DISPLAY="$XVFB_DISPLAY" HOME="$work/home" \
      XDG_CONFIG_HOME="$work/home/.config" GLIMMERWING_FRAME_REPORT=1 \
      "$binary" -root -quantity 100 -glow 2>"$work/report" &
    pid=$!
    sleep "$seconds"
    threads=$(ls "/proc/$pid/task" 2>/dev/null | wc -l)
    peak=$(awk '/^VmPeak/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    kill -TERM "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    report=$(grep -o '[0-9.]* frames per second' "$work/report" | head -n1 || true)
    printf '%-10s %8s %12s %s, %s\n' "$limit" "$threads" "${peak:--}" "$status" "${report:-no report}"
  )
done
