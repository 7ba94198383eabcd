// Where the session bus is: the one address every client of it here connects to, found
// without ever starting a bus for the asking (GLib's autolaunch would).
#pragma once

// $DBUS_SESSION_BUS_ADDRESS, else the bus socket in $XDG_RUNTIME_DIR when there is one;
// null when neither (the caller frees it with g_free).
char* SessionBusAddress();
