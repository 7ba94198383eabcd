# The common start of the benchmarks that count a program's frames with the preloaded
# frame counter (bench/frame_counter.c) on a private Xvfb of 1920 by 1080. Source it
# from the repository's root, after `set -euo pipefail`:
#   counted_xvfb_start NAME BUILD_DIR HINT XVFB_OPTIONS [NEED...]
#     exits 2 with "NAME: FILE is missing (HINT)" unless BUILD_DIR's frame counter and
#     every NEED exist; then sets counter (the counter's absolute path, for LD_PRELOAD)
#     and work (a temporary folder), and starts the Xvfb (XVFB_DISPLAY) with the
#     space-separated XVFB_OPTIONS. On exit the server ends and work is removed.
source tests/support/xvfb.sh

counter=
work=

counted_xvfb_cleanup()
{
    xvfb_stop
    [[ -z "$work" ]] || rm -rf "$work"
}

counted_xvfb_start()
{
    local name=$1 build=$2 hint=$3 options=$4
    shift 4
    counter=$build/bench/libframe_counter.so
    local need
    for need in "$counter" "$@"; do
        [[ -e "$need" ]] || { echo "$name: $need is missing ($hint)" >&2; exit 2; }
    done
    counter=$(realpath "$counter")  # LD_PRELOAD needs an absolute path, whatever BUILD_DIR was
    work=$(mktemp -d)
    trap counted_xvfb_cleanup EXIT
    # shellcheck disable=SC2086  # the options are words
    xvfb_start 1920x1080x24 $options || exit 2
}
