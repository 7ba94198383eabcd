# A throwaway Wine environment for the Windows build's checks; source it, then call
# wine_env_start. It gives: an Xvfb on a free display (DISPLAY), a fresh 64-bit
# WINEPREFIX in a temporary folder, booted once, with the two settings that keep Wine
# from waiting for a window manager and from hanging on a crash dialog, and a persistent
# wineserver. Everything is torn down by the EXIT trap it installs.
#   wine_run SECONDS PROGRAM ARGS...   runs a Windows program under a timeout
#   wine_wait_pid SECONDS PID           waits for a background wine_run, returns its status
#   wait_until SECONDS COMMAND...       polls COMMAND every 0.1 s until it succeeds

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

WINE_ENV_DIR=

wine_env_stop()
{
    if [[ -n "${WINEPREFIX:-}" && -d "${WINEPREFIX}" ]]; then
        timeout 20 wineserver -k 2>/dev/null || true
        timeout 20 wineserver -w 2>/dev/null || true
    fi
    xvfb_stop
    if [[ -n "$WINE_ENV_DIR" && -z "${GLIMMERWING_KEEP_WINE:-}" ]]; then
        rm -rf "$WINE_ENV_DIR"
    fi
}

wait_until()
{
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

wine_run()
{
    local seconds=$1
    shift
    timeout -k 5 "$seconds" wine "$@"
}

_gone() { ! kill -0 "$1" 2>/dev/null; }

# Waits up to SECONDS for the background job PID; its exit status, or 124 on timeout.
wine_wait_pid()
{
    local seconds=$1 pid=$2
    if ! wait_until "$seconds" _gone "$pid"; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        return 124
    fi
    local status=0
    wait "$pid" || status=$?
    return "$status"
}

wine_env_start()
{
    WINE_ENV_DIR=$(mktemp -d "${TMPDIR:-/tmp}/glimmerwing-wine.XXXXXX")
    trap wine_env_stop EXIT

    # -retro: the root shows its black and white weave, so a covering window is seen.
    xvfb_start "${WINE_SCREEN:-640x480x24}" -retro || return 1
    export DISPLAY=$XVFB_DISPLAY

    export WINEPREFIX=$WINE_ENV_DIR/prefix
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
    # One wineserver for the whole run instead of one per program.
    mkdir -p "$WINEPREFIX"
    wineserver -p
    timeout -k 5 120 wineboot -i >"$WINE_ENV_DIR/wineboot.log" 2>&1 || {
        echo "wine_env: wineboot failed" >&2
        cat "$WINE_ENV_DIR/wineboot.log" >&2
        return 1
    }
    # Unmanaged windows (no window manager to wait for at exit) and no crash dialog.
    cat >"$WINEPREFIX/drive_c/wine_env.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
    wine_run 60 reg import 'C:\wine_env.reg' >/dev/null 2>&1 || {
        echo "wine_env: registry import failed" >&2
        return 1
    }
}
