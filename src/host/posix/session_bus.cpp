// The session bus's address from the environment.
#include "host/posix/session_bus.h"

#include <gio/gio.h>

#include <cstdlib>

char* SessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return g_strdup(address);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') return nullptr;
    char* path = g_build_filename(runtime, "bus", nullptr);
    char* found = nullptr;
    if (g_file_test(path, G_FILE_TEST_EXISTS)) {
        char* escaped = g_dbus_address_escape_value(path);
        found = g_strconcat("unix:path=", escaped, nullptr);
        g_free(escaped);
    }
    g_free(path);
    return found;
}

void ConnectToSessionBus(const char* address, GCancellable* cancellable,
                         GAsyncReadyCallback callback, gpointer data)
{
    g_dbus_connection_new_for_address(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, callback, data);
}
