#!/usr/bin/env bash
# Compares the CPU cost of a Glimmerwing frame with two XScreenSaver hacks from Debian's
# xscreensaver-gl, side by side in one run on Mesa's software renderer at 1920x1080:
#   glblur   (renders small, blurs and stretches, as the glow pass does) against a
#            frame with glow; the goal is at most a quarter of its CPU per frame;
#   glschool (a flock without blur) against a frame without glow; goal: at most half.
# The hacks run full screen on their own Xvfb with a preloaded swap counter that
# measures the CPU time of the whole process (all renderer threads) per frame; our
# frame is bench_frame's (UpdateSwarm, clear, drawing, glFinish; process CPU time).
# When the saver is built, it is measured the same way as the hacks too (-root on the
# same Xvfb, its swap to the X server included), for reference.
#
#   bench/compare_frame.sh [BUILD_DIR]      (default build; exit 1 when a goal is missed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${FRAMES:-60}
hacks=/usr/libexec/xscreensaver
start_load=$(cut -d' ' -f1-3 /proc/loadavg)
source bench/counted_xvfb.sh
counted_xvfb_start compare_frame "$build" "build, and install xscreensaver-gl" "" \
  "$build/bin/bench_frame" "$hacks/glblur" "$hacks/glschool"

# CPU-ms per frame and frames/s of one X program (NAME COMMAND...), after 10 frames of
# warm-up, full screen on the Xvfb.
x_cpu_ms() {
  local out=$work/$1.txt
  shift
  DISPLAY=$XVFB_DISPLAY FRAME_COUNTER_WARMUP=10 FRAME_COUNTER_FRAMES=$frames FRAME_COUNTER_OUT=$out \
    XDG_CONFIG_HOME=$work/config LD_PRELOAD=$counter timeout 300 "$@" >/dev/null 2>&1 || true
  [[ -s "$out" ]] || { echo "compare_frame: $1 reported no frames" >&2; exit 2; }
  awk '{ printf "%.1f %.1f\n", $4 / $2, $2 * 1000 / $6 }' "$out"
}

read -r blur_cpu blur_fps < <(x_cpu_ms glblur "$hacks/glblur" -root -delay 0)
read -r school_cpu school_fps < <(x_cpu_ms glschool "$hacks/glschool" -root -delay 0)
saver=(0 0 0 0)
if [[ -x "$build/bin/glimmerwing" ]]; then
  mkdir -p "$work/config"  # a settings folder of its own: the user's stays untouched
  read -r saver[0] saver[1] < <(x_cpu_ms saver-glow "$build/bin/glimmerwing" -root -quantity 100)
  read -r saver[2] saver[3] < <(x_cpu_ms saver-plain "$build/bin/glimmerwing" -root -quantity 100 -no-glow)
fi
"$build/bin/bench_frame" --benchmark_filter='BM_Frame/w:1920/h:1080/' --benchmark_min_time=3 \
  --benchmark_format=json >"$work/frame.json" 2>/dev/null

START_LOAD=$start_load python3 - "$work/frame.json" "$blur_cpu" "$blur_fps" "$school_cpu" "$school_fps" "${saver[@]}" <<'PY'
import json, os, sys
runs = {("glow:1" in b["name"]): b for b in json.load(open(sys.argv[1]))["benchmarks"]}
blur_cpu, blur_fps, school_cpu, school_fps, *saver = map(float, sys.argv[2:])
def ms(b, key):
    return b[key] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
rows = [
    ("glimmerwing, glow on", ms(runs[True], "cpu_time"), 1000 / ms(runs[True], "real_time")),
    ("glblur", blur_cpu, blur_fps),
    ("glimmerwing, glow off", ms(runs[False], "cpu_time"), 1000 / ms(runs[False], "real_time")),
    ("glschool", school_cpu, school_fps),
]
if saver[0] > 0:
    rows += [("saver in X, glow on", saver[0], saver[1]),
             ("saver in X, glow off", saver[2], saver[3])]
print(f"1920x1080, Mesa llvmpipe, 150 butterflies, load {os.environ['START_LOAD']} at the start, "
      f"{' '.join(open('/proc/loadavg').read().split()[:3])} at the end")
print(f"{'program':24} {'CPU-ms/frame':>13} {'frames/s':>9}")
for name, cpu, fps in rows:
    print(f"{name:24} {cpu:13.1f} {fps:9.1f}")
glow_ratio = rows[0][1] / blur_cpu
plain_ratio = rows[2][1] / school_cpu
print(f"glow on / glblur:    {glow_ratio:.2f} (goal at most 0.25)")
print(f"glow off / glschool: {plain_ratio:.2f} (goal at most 0.50)")
if saver[0] > 0:
    print(f"saver in X: glow on / glblur {saver[0] / blur_cpu:.2f} (goal at most 0.15), "
          f"glow off / glschool {saver[2] / school_cpu:.2f} (goal at most 0.30; swap included, "
          f"10 ms pacing)")
sys.exit(0 if glow_ratio <= 0.25 and plain_ratio <= 0.5 else 1)
PY
