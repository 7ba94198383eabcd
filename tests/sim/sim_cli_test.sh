#!/usr/bin/env bash
# Checks of glimmerwing-sim: sim_cli_test.sh CHECK SIM SOURCE_DIR
#   determinism  the same arguments print the same bytes; a recorded run is reproduced
#   frames       which frames are printed, and the shape of each block
#   bad_input    one line on stderr naming the option, status 2, nothing on stdout; output
#                that cannot be written, status 1 and one line
set -uo pipefail
check=$1
sim=$2
here=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

determinism() {
  local runs=(
    ""
    "--seed 7 --quantity 1 --color Random --glow off --frames 300 --every 50"
    "--seed 4294967295 --quantity 0.07 --color cycle --steps-ms 1,60000,10,60000,1,25000"
    "--seed 0 --color 3 --view 1920x1080 --frames 3000 --step-ms 60000 --every 500"
  )
  for args in "${runs[@]}"; do
    # shellcheck disable=SC2086
    "$sim" $args >"$work/a" 2>&1 || fail "status $? for: $args"
    # shellcheck disable=SC2086
    "$sim" $args >"$work/b" 2>&1
    cmp -s "$work/a" "$work/b" || fail "two runs differ for: $args"
    [[ -s "$work/a" ]] || fail "no output for: $args"
  done
  # A recorded run: any change to the simulation's arithmetic or draw order shows here,
  # and so does a build (optimised, sanitised) that rounds differently. When a change of
  # the simulation is intended, record the run anew with the same arguments into
  # tests/sim/expected_seed1.txt.
  "$sim" --seed 1 --quantity 0 --color Cycle --steps-ms 10,1,60000,10 --every 1 >"$work/recorded"
  cmp -s "$work/recorded" "$here/expected_seed1.txt" ||
    fail "the recorded run differs: $(diff "$here/expected_seed1.txt" "$work/recorded" | head -5)"
}

frames() {
  "$sim" --quantity 0.5 --frames 10 --every 3 >"$work/out" || fail "status $?"
  local printed
  printed=$(awk '$1 == "frame" { printf "%s ", $2 }' "$work/out")
  [[ "$printed" == "0 3 6 9 10 " ]] || fail "--every 3 printed frames: $printed"
  [[ $(grep -c '^butterfly ' "$work/out") -eq $((5 * 85)) ]] || fail "85 butterfly lines per block"
  [[ $(grep -c '^swarm count 85 ' "$work/out") -eq 5 ]] || fail "one swarm line per block"
  grep -q '^frame 10 time_us 100000 rng [0-9]*$' "$work/out" || fail "frame line of frame 10"

  printed=$("$sim" --frames 10 | awk '$1 == "frame" { printf "%s ", $2 }')
  [[ "$printed" == "0 10 " ]] || fail "--every 0 printed frames: $printed"
  printed=$("$sim" --frames 0 --every 5 | awk '$1 == "frame" { printf "%s ", $2 }')
  [[ "$printed" == "0 " ]] || fail "--frames 0 printed frames: $printed"
  printed=$("$sim" --frames 99 --step-ms 5 --steps-ms 1,2,60000 --every 2 |
            awk '$1 == "frame" { printf "%s:%s ", $2, $4 }')
  [[ "$printed" == "0:0 2:3000 3:60003000 " ]] || fail "--steps-ms overrides: $printed"

  # Field order of the two record lines (numbers replaced by N).
  local swarm_shape butterfly_shape
  swarm_shape=$("$sim" --quantity 0 | grep '^swarm ' | sed -E 's/-?[0-9][0-9.e+-]*/N/g')
  [[ "$swarm_shape" == "swarm count N current N next N cycle_clock N cycling N glow N primary N N N secondary N N N" ]] ||
    fail "swarm line: $swarm_shape"
  butterfly_shape=$("$sim" --quantity 0 | grep '^butterfly 19 ' | sed -E 's/-?[0-9][0-9.e+-]*/N/g')
  [[ "$butterfly_shape" == "butterfly N active N cell N position N N N velocity N N N spawn N N N heading N N N fade N fade_speed N wing_phase N wing_rate N color_mix N max_speed N max_force N" ]] ||
    fail "butterfly line: $butterfly_shape"

  "$sim" --help >"$work/help" || fail "--help status $?"
  grep -q -- '--steps-ms' "$work/help" || fail "--help lists the options"
}

bad_input() {
  # option named in the message | arguments
  local cases=(
    "--bogus|--bogus"
    "-x|-x"
    "positional|positional"
    "--seed|--seed"
    "--seed|--seed -1"
    "--seed|--seed 4294967296"
    "--seed|--seed 12abc"
    "--seed|--seed="
    "--seed|--seed 0x10"
    "--quantity|--quantity 1.5"
    "--quantity|--quantity -0.1"
    "--quantity|--quantity nan"
    "--quantity|--quantity 0.5.5"
    "--quantity|--quantity 1e"
    "--quantity|--quantity 0x0.5"
    "--color|--color Purple"
    "--color|--color 7"
    "--color|--color -1"
    "--glow|--glow yes"
    "--view|--view 800"
    "--view|--view 0x600"
    "--view|--view 800x"
    "--view|--view 800x600x2"
    "--view|--view 70000x600"
    "--frames|--frames -3"
    "--frames|--frames 1.5"
    "--step-ms|--step-ms 0"
    "--step-ms|--step-ms 60001"
    "--steps-ms|--steps-ms 10,,10"
    "--steps-ms|--steps-ms 10,"
    "--steps-ms|--steps-ms 10,0"
    "--steps-ms|--steps-ms 10,70000"
    "--every|--every x"
    "--every|--frames 10 --every"
  )
  for entry in "${cases[@]}"; do
    local name=${entry%%|*}
    local args=${entry#*|}
    # shellcheck disable=SC2086
    "$sim" $args >"$work/out" 2>"$work/err"
    local status=$?
    [[ $status -eq 2 ]] || fail "status $status for: $args"
    [[ ! -s "$work/out" ]] || fail "stdout not empty for: $args"
    [[ $(wc -l <"$work/err") -eq 1 ]] || fail "not one stderr line for: $args: $(cat "$work/err")"
    grep -q -- "$name" "$work/err" || fail "message does not name $name for: $args: $(cat "$work/err")"
  done

  # Output that cannot be written (stdout closed): status 1 and one line that says so.
  "$sim" --frames 3 >&- 2>"$work/err"
  local status=$?
  [[ $status -eq 1 ]] || fail "status $status with stdout closed"
  [[ $(wc -l <"$work/err") -eq 1 ]] && grep -q '^glimmerwing-sim: writing the output: ' "$work/err" ||
    fail "not one line about the output: $(cat "$work/err")"
}

"$check"
if [[ $failures -ne 0 ]]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok"
