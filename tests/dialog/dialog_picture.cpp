// Takes a picture of the real dialog window in a private Xvfb (docs/dialog.png comes
// from here): dialog_picture OUTPUT.png. There is no window manager, so the picture is
// the window's inside, without a title bar.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "config_dialog_gtk.h"
#include "xvfb_server.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    XvfbServer server{};
    if (StartXvfb(&server) != 0) {
        return 1;
    }
    int status = 1;
    // Defaults on show, whatever the user running this has stored.
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    if (gtk_init_check(nullptr, nullptr)) {
        ConfigDialog dialog{};
        if (CreateConfigDialog(&dialog) == 0) {
            ShowConfigDialog(&dialog, 0);
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
            while (std::chrono::steady_clock::now() < end) {
                while (gtk_events_pending()) gtk_main_iteration();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            GdkWindow* window = gtk_widget_get_window(dialog.window);
            GdkPixbuf* picture = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                            gdk_window_get_height(window));
            GError* error = nullptr;
            if (picture != nullptr && gdk_pixbuf_save(picture, argv[1], "png", &error, nullptr)) {
                std::printf("%s: %dx%d\n", argv[1], gdk_pixbuf_get_width(picture),
                            gdk_pixbuf_get_height(picture));
                status = 0;
            } else {
                std::fprintf(stderr, "cannot write %s: %s\n", argv[1], error ? error->message : "no image");
            }
            if (picture != nullptr) g_object_unref(picture);
            DestroyConfigDialog(&dialog);
        }
    }
    StopXvfb(&server);
    return status;
}
