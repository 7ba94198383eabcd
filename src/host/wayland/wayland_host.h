// The Wayland saver host's record: the connection and its globals, the views (one per
// output, or -window's one; host/wayland/wayland_view.h), the EGL display they share,
// the pace and the closing state.
#pragma once

#include <EGL/egl.h>
#include <wayland-client.h>

#include <cstdint>

#include "host/posix/frame_statistics.h"
#include "host/posix/power_state.h"
#include "host/wayland/wayland_keymap.h"
#include "host/wayland/wayland_view.h"
#include "settings/settings.h"

struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

// Outputs beyond this many are left uncovered (one line on stderr says so).
constexpr int32_t kMaxWaylandViews = 16;

struct WaylandHost {
    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    wl_shm* shm;  // for the black buffers of a saver without OpenGL
    zwlr_layer_shell_v1* layerShell;
    xdg_wm_base* wmBase;
    // Fractional scales, where the compositor offers both (else neither is kept): each
    // view then draws at the scale its surface is told, through a viewport.
    wp_viewporter* viewporter;
    wp_fractional_scale_manager_v1* fractionalScaleManager;
    bool ignoreLayerShell;  // GLIMMERWING_NO_LAYER_SHELL=1 or -window: the xdg_toplevel path
    bool windowed;          // -window: one ordinary toplevel, no surface per output
    wl_seat* seat;
    wl_keyboard* keyboard;
    wl_pointer* pointer;
    WaylandKeymap keymap;  // the keyboard's, to read a key as a symbol
    WaylandView views[kMaxWaylandViews];
    bool surfacesWanted;  // after the start-up: outputs added later get a surface at once
    bool tooManyOutputsTold;
    // EGL, shared by every surface.
    EGLDisplay eglDisplay;
    EGLConfig eglConfig;
    bool haveConfig;
    bool withoutOpenGL;  // EGL unusable: every surface shows black, nothing is drawn
    Settings settings;   // every output's saver starts from these
    // Closing: where the pointer entered (surface coordinates of that surface), and
    // whether the closing rule has ended the saver.
    wl_surface* pointerSurface;
    double pointerStartX;
    double pointerStartY;
    // Another client taking the input from the overlay (a screen locker): whether the
    // keyboard is on one of the saver's surfaces, when it last left them (0 once judged)
    // and when the pointer last left them (0 when it never has).
    bool keyboardOnSaver;
    uint64_t keyboardLeftNs;
    uint64_t pointerLeftNs;
    bool closing;
    bool connectionLost;
    // The least period between two ticks of a surface (-delay sets it) and how many
    // ticks go to one drawn frame, as the pace says at each wakeup; each surface keeps
    // its own slots on the period.
    FrameCadence cadence;
    FramePace pace;  // the requested interval and the power state it follows
    // Every tick and frame of every surface; each surface counts its own too.
    FrameStatistics statistics;  // the report of GLIMMERWING_FRAME_REPORT=1
    bool showFrameRate;          // -fps: drawn on every surface, its own rate
};
