# The shell scripts' one Xvfb launcher; source it.
#   xvfb_start SCREEN [XVFB_OPTIONS...]   an Xvfb with one screen (WxHxDEPTH) on a free
#       display, accepting clients when it returns 0: XVFB_DISPLAY is ":N", XVFB_PID its
#       process. Returns 1 with a line on stderr (and the server's log) when the server
#       did not come up within 20 seconds.
#   xvfb_stop                             ends that server and removes its files.
# Callers call xvfb_stop from their own EXIT trap.

XVFB_DISPLAY=
XVFB_PID=
XVFB_DIR=

xvfb_start()
{
    local screen=$1
    shift
    XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/glimmerwing-xvfb.XXXXXX")
    mkfifo "$XVFB_DIR/display"
    # -displayfd: Xvfb picks a free display and writes its number once clients can connect.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" \
        3>"$XVFB_DIR/display" 2>"$XVFB_DIR/xvfb.log" &
    XVFB_PID=$!
    local number=
    if ! read -r -t 20 number <"$XVFB_DIR/display" || [[ ! "$number" =~ ^[0-9]+$ ]]; then
        echo "xvfb: Xvfb did not start" >&2
        cat "$XVFB_DIR/xvfb.log" >&2
        return 1
    fi
    XVFB_DISPLAY=:$number
}

xvfb_stop()
{
    if [[ -n "$XVFB_PID" ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
    if [[ -n "$XVFB_DIR" ]]; then
        rm -rf "$XVFB_DIR"
        XVFB_DIR=
    fi
    XVFB_DISPLAY=
}
