// The Wayland saver host's records: the connection and its globals, one saver surface
// per output (a layer-shell overlay, or a fullscreen xdg_toplevel where the compositor
// has no layer shell) or, for -window, one ordinary xdg_toplevel; each surface with its
// own EGL context, its own running saver and its own pace; and the closing state.
#pragma once

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cstdint>

#include "host/posix/frame_rate_overlay.h"
#include "host/posix/frame_statistics.h"
#include "host/posix/power_state.h"
#include "host/posix/size_settle.h"
#include "host/wayland/wayland_keymap.h"
#include "saver/saver_state.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct WaylandHost;

// Outputs beyond this many are left uncovered (one line on stderr says so).
constexpr int32_t kMaxWaylandViews = 16;

// One output and the saver surface that covers it; or, with -window, the one slot
// without an output (output null) that holds the window's surface.
struct WaylandView {
    WaylandHost* host;
    bool used;            // this slot holds an output (or the window)
    uint32_t globalName;  // the registry's name of the wl_output
    wl_output* output;
    char name[32];      // wl_output.name, for the frame report; empty until told
    int32_t modeWidth;  // the output's current mode, 0 until known
    int32_t modeHeight;
    int32_t pendingScale;  // wl_output.scale, taken at the next wl_output.done
    int32_t scale;         // the output's integer scale, 1 until told otherwise
    // The surface, once created.
    wl_surface* surface;
    zwlr_layer_surface_v1* layerSurface;
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    int32_t pendingWidth;  // from the latest xdg_toplevel configure
    int32_t pendingHeight;
    // The sizes told by the compositor while a saver runs, a new one taken once it has
    // settled (surface coordinates).
    SizeFollower size;
    int32_t logicalWidth;  // the surface's size in surface coordinates, from configure
    int32_t logicalHeight;
    int32_t bufferScale;  // the surface's buffer scale: its buffers are this many times larger
    // The size the saver runs at, in buffer pixels; 0 before the first configure.
    int32_t width;
    int32_t height;
    wl_egl_window* eglWindow;
    EGLSurface eglSurface;
    EGLContext context;
    wl_buffer* blackBuffer;  // shown instead of frames without OpenGL
    bool saverRunning;
    SaverState saver;
    // The surface's own pace: its next tick waits for the compositor's frame callback
    // of the last one (none comes while the surface is hidden), and for its slot on the
    // host's schedule (the least period between two ticks). A tick draws a frame, or
    // while saving power every other one only advances the flock and commits nothing
    // but the frame callback.
    wl_callback* frameCallback;  // pending frame callback, or null
    uint64_t nextFrameNs;        // the earliest time of the next tick
    uint32_t ticksToSkip;        // ticks still to go undrawn before the next drawn one
    FrameStatistics statistics;  // this surface's ticks and frames, for the report
    FrameRateMeter meter;        // -fps, measured on this surface
    wl_output* enteredOutput;    // the window: the output it was last shown on
};

struct WaylandHost {
    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    wl_shm* shm;  // for the black buffers of a saver without OpenGL
    zwlr_layer_shell_v1* layerShell;
    xdg_wm_base* wmBase;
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
