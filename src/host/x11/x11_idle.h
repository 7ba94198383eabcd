// The idle launcher's backend on X11: the X server's own screen-saver timer
// (MIT-SCREEN-SAVER), set to the launcher's timeout, with an invisible saver window of
// the launcher's registered in place of the server's blanking. The server's timer is the
// one X11 knows that honours every client's say: XScreenSaverSuspend holds it (video
// players; SYNC's IDLETIME counts on under a suspension) and XResetScreenSaver starts
// it anew. Its ScreenSaverNotify events come on the X connection, watched as a GLib
// source; nothing polls. The server's earlier settings are put back at close.
#pragma once

#include "host/posix/idle_watch.h"

extern const IdleBackend kX11IdleBackend;
