// A view: one surface the saver draws in, with what belongs to it alone (its EGL window
// and context, its viewport, its saver, its size follower and its pace). The one of an
// output is a layer-shell overlay anchored to every edge (exclusive zone -1, exclusive
// keyboard), or a fullscreen xdg_toplevel where there is no layer shell; -window's is an
// ordinary xdg_toplevel. Configure events create, rebuild at a new size and destroy its
// saver.
#pragma once

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cstdint>

#include "host/posix/frame_rate_overlay.h"
#include "host/posix/frame_statistics.h"
#include "host/posix/size_settle.h"
#include "saver/saver_state.h"

struct zwlr_layer_surface_v1;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct WaylandHost;

// An output's view, with what the host knows of that output; or -window's, in the slot
// without an output (output null).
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
    // Where the compositor offers fractional scales: the surface's viewport (its
    // destination always the surface's size) and the scale it prefers, in 120ths (0 until
    // told).
    wp_viewport* viewport;
    wp_fractional_scale_v1* fractionalScale;
    uint32_t preferredScale;
    int32_t viewportWidth;  // the destination last set, 0 before
    int32_t viewportHeight;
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

// Creates the view's surface (the one that covers its output, or the window's) and
// commits it without a buffer; the compositor's configure creates the saver.
void CreateView(WaylandHost* host, WaylandView* view);
// Destroys the view's saver (with its context current), then its context and its
// surface; the wl_output itself stays.
void DestroyView(WaylandHost* host, WaylandView* view);
// Builds the view's saver again at its surface's size times its new scale (its
// output's, or the fractional one the compositor prefers), when it has one.
void FollowOutputScale(WaylandHost* host, WaylandView* view);
// The window, when it was last shown on this output, takes the output's scale anew.
void FollowWindowOutput(WaylandHost* host, wl_output* changed);
// Runs the saver at the size the compositor asked for, once that size has settled
// (host/posix/size_settle.h).
void FollowSettledSize(WaylandHost* host, WaylandView* view, uint64_t now);
