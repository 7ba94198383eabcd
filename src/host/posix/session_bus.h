// Where the session bus is, for the launcher's private connections to it: never a bus
// started for the asking (GLib's autolaunch would start one on an X display).
#pragma once

// $DBUS_SESSION_BUS_ADDRESS, else the bus socket of $XDG_RUNTIME_DIR when it is there;
// null when neither is. The caller frees it with g_free.
char* SessionBusAddress();
