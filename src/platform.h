// What the portable core asks of a host. Plain functions, defined once per host (the
// Linux hosts and the tools in src/host/posix, Windows in src/host/win32, a fake in
// tests/support) and bound at link time.
#pragma once

#include <cstdint>

// The host's own handles, opaque to the core: each host casts its native handle (HWND,
// HDC, HGLRC on Windows) to and from these. Only the saver-window operations below use
// them.
struct PlatformWindow;
struct PlatformDrawable;
struct PlatformRenderContext;

// Milliseconds since some fixed start, monotonic, truncated to 32 bits so that it
// wraps like the platform's tick counter.
uint32_t PlatformTickCount();

// Ends the process at once with the given status (-1 for a swarm that cannot be built).
[[noreturn]] void PlatformExitProcess(int32_t status);

// The diagnostic hook: a level, a printf-style format with one %d, and its value.
void PlatformDiagnostic(int32_t level, const char* format, int32_t value);

// The per-user settings store, as the registry's own five operations on the one key
// kSettingsKeyPath (settings/settings.h) of the current user. Each returns 0 on success.
struct PlatformStoreKey;
int32_t PlatformStoreOpenForRead(PlatformStoreKey** key);
// Copies the value's data, at most 4 bytes, little-endian over *value; fails (and
// leaves *value alone) when the value is missing or longer than 4 bytes.
int32_t PlatformStoreQueryDword(PlatformStoreKey* key, const char* name, uint32_t* value);
// Opens the key for writing, creating it (and its parents) when absent.
int32_t PlatformStoreOpenForWrite(PlatformStoreKey** key);
int32_t PlatformStoreSetDword(PlatformStoreKey* key, const char* name, uint32_t value);
// Closes the key. For a key opened for writing, returns 1 when the values set could not
// be kept (a host that stores each one as it is set has nothing more to refuse here).
int32_t PlatformStoreClose(PlatformStoreKey* key);

// The saver window, for the message handler of saver/saver_window.h. Only a host that
// routes its window's messages through ScreenSaverProc (Windows) defines these; hosts
// that call the core's create / frame / destroy directly need none of them.
//
// The client area's size in pixels.
void PlatformGetClientSize(PlatformWindow* window, int32_t* width, int32_t* height);
// Takes the window's device context, chooses its pixel format (scored by PickPixelFormat with
// kSaverPixelFormatWishes, saver/pixel_format.h), creates the OpenGL context and makes
// it current. Either handle may come back null; the saver then draws nothing.
void PlatformCreateRenderingContext(PlatformWindow* window, PlatformDrawable** drawable,
                                    PlatformRenderContext** renderContext);
// Makes no context current, deletes the context and gives the device context back.
void PlatformDestroyRenderingContext(PlatformWindow* window, PlatformDrawable* drawable,
                                     PlatformRenderContext* renderContext);
// A timer message to the saver's handler every intervalMs until killed.
void PlatformStartTimer(PlatformWindow* window, uint32_t timerId, uint32_t intervalMs);
void PlatformStopTimer(PlatformWindow* window, uint32_t timerId);
// Shows the back buffer the frame drew.
void PlatformSwapBuffers(PlatformDrawable* drawable);
// The host's default handling of every other saver-window message: closing the saver
// on user input, and the window system's defaults. Its result is the handler's result.
intptr_t PlatformDefaultSaverProc(PlatformWindow* window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);
