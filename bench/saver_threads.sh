#!/usr/bin/env bash
# The running saver's appetite for llvmpipe threads: bench/saver_fps.sh once for each
# LP_NUM_THREADS from 1 to the core count (or the counts given), one line each.
#   bench/saver_threads.sh [SECONDS] [COUNT...]
# GLOW=-no-glow measures without the glow; BINARY=... another build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-6}
shift || true
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=($(seq 1 "$(nproc)"))
echo "LP_NUM_THREADS, saver full screen 1920x1080, ${GLOW:--glow}, $seconds s each, load $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${counts[@]}"; do
  line=$(LP_NUM_THREADS=$n bench/saver_fps.sh "$seconds" "${BINARY:-build/bin/glimmerwing}" | tail -n1)
  printf '%3d threads: %s\n' "$n" "${line#  }"
done
