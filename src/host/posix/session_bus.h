// The idle launcher's one connection to the session bus: opened once at its start-up,
// lent to each part that talks there (GNOME's idle monitor, the ScreenSaver service, the
// session watch), and closed last at its exit. Its address is found without ever starting
// a bus for the asking (GLib's autolaunch would). The parts never close it: each drops its
// own subscriptions, objects and names at its close, and follows the connection's
// "closed" signal itself.
#pragma once

#include <gio/gio.h>

#include <cstdint>

struct SessionBus {
    GDBusConnection* connection;  // null where there is none
    // Then why, for a line: "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)", "no
    // answer within 5 s while connecting to the session bus", "connecting to the session
    // bus: ERROR"...
    char missing[320];
    char error[256];  // and ERROR, where the bus refused the connection; else empty
};

// Connects, as an ordinary authenticated client of the bus at $DBUS_SESSION_BUS_ADDRESS,
// else at the socket in $XDG_RUNTIME_DIR, waiting for the bus within kPeerDeadlineMs or
// until a signal (answer_wait.h). The connection's signals and its "closed" come on the
// thread-default GMainContext of the caller. Returns 0, or 1 with the reason in missing.
int32_t OpenSessionBus(SessionBus* bus);
// Closes the connection, when there is one; after every part that borrowed it has closed.
void CloseSessionBus(SessionBus* bus);
