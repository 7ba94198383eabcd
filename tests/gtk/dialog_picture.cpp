// Takes a picture of the real dialog window in a private Xvfb (docs/dialog.png comes
// from here): dialog_picture OUTPUT.png. When openbox is installed it runs as the
// window manager, so that the picture has a title bar with the close button.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "host/gtk/config_dialog_gtk.h"
#include "xvfb_launcher.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    XvfbProcess server{};
    if (!StartXvfbProcess(&server, 1024, 768)) {
        return 1;
    }
    setenv("DISPLAY", server.display.c_str(), 1);
    pid_t manager = fork();
    if (manager == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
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
            GdkRectangle frame;
            gdk_window_get_frame_extents(gtk_widget_get_window(dialog.window), &frame);
            GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), frame.x,
                                                            frame.y, frame.width, frame.height);
            GError* error = nullptr;
            if (picture != nullptr && gdk_pixbuf_save(picture, argv[1], "png", &error, nullptr)) {
                std::printf("%s: %dx%d\n", argv[1], gdk_pixbuf_get_width(picture),
                            gdk_pixbuf_get_height(picture));
                status = 0;
            } else {
                std::fprintf(stderr, "cannot write %s: %s\n", argv[1],
                             error ? error->message : "no image");
            }
            if (picture != nullptr) g_object_unref(picture);
            DestroyConfigDialog(&dialog);
        }
    }
    if (manager > 0) {
        kill(manager, SIGTERM);
        waitpid(manager, nullptr, 0);
    }
    StopXvfbProcess(&server);
    return status;
}
