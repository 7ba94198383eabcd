// Where the session bus is: the one address every client of it here connects to, found
// without ever starting a bus for the asking (GLib's autolaunch would).
#pragma once

#include <gio/gio.h>

// $DBUS_SESSION_BUS_ADDRESS, else the bus socket in $XDG_RUNTIME_DIR when there is one;
// null when neither (the caller frees it with g_free).
char* SessionBusAddress();

// Starts a private connection of our own to the session bus at address, as an ordinary
// authenticated client of the bus, answered on the thread-default GMainContext; callback
// finishes it with g_dbus_connection_new_for_address_finish.
void ConnectToSessionBus(const char* address, GCancellable* cancellable,
                         GAsyncReadyCallback callback, gpointer data);
