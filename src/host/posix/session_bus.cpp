// The session bus's address from the environment, and the bounded opening of the one
// connection to it.
#include "host/posix/session_bus.h"

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>

#include "host/posix/answer_wait.h"

namespace {

// $DBUS_SESSION_BUS_ADDRESS, else the bus socket in $XDG_RUNTIME_DIR when there is one;
// null when neither (freed with g_free).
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

}  // namespace

int32_t OpenSessionBus(SessionBus* bus)
{
    bus->connection = nullptr;
    bus->missing[0] = '\0';
    bus->error[0] = '\0';
    char* address = SessionBusAddress();
    if (address == nullptr) {
        std::snprintf(bus->missing, sizeof bus->missing,
                      "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
        return 1;
    }
    // Made on the caller's context, where the connection tells of its closing; its
    // opening is answered on the wait's.
    GDBusConnection* connection =
        G_DBUS_CONNECTION(g_object_new(G_TYPE_DBUS_CONNECTION, "address", address, "flags",
                                       G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION,
                                       "exit-on-close", FALSE, nullptr));
    g_free(address);
    AnswerWait wait{};
    BeginAnswerWait(&wait);
    GCancellable* opening = g_cancellable_new();
    g_async_initable_init_async(G_ASYNC_INITABLE(connection), G_PRIORITY_DEFAULT, opening,
                                AnswerCame, &wait);
    GError* error = nullptr;
    const bool opened =
        WaitForAnswer(&wait) &&
        g_async_initable_init_finish(G_ASYNC_INITABLE(connection), wait.result, &error);
    if (!opened) {
        if (error != nullptr) std::snprintf(bus->error, sizeof bus->error, "%s", error->message);
        DescribeUnanswered(&wait, error, "connecting to the session bus", bus->missing,
                           sizeof bus->missing);
    }
    // An opening still running answers on the wait's context, which nobody serves then.
    g_cancellable_cancel(opening);
    g_object_unref(opening);
    EndAnswerWait(&wait);
    if (!opened) {
        g_object_unref(connection);
        return 1;
    }
    bus->connection = connection;
    return 0;
}

void CloseSessionBus(SessionBus* bus)
{
    if (bus->connection == nullptr) return;
    g_dbus_connection_close(bus->connection, nullptr, nullptr, nullptr);
    g_object_unref(bus->connection);
    bus->connection = nullptr;
}
