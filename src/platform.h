// What the portable core asks of a host. Plain functions, defined once per host (the
// X11 host and the tools in src/host/posix and src/host/x11, Windows in src/host/win32,
// a fake in tests/support) and bound at link time.
#pragma once

#include <cstdint>

// Milliseconds since some fixed start, monotonic, truncated to 32 bits so that it
// wraps like the platform's tick counter.
uint32_t PlatformTickCount();

// Ends the process at once with the given status (-1 for a swarm that cannot be built).
[[noreturn]] void PlatformExitProcess(int32_t status);

// The diagnostic hook: a level, a printf-style format with one %d, and its value.
void PlatformDiagnostic(int32_t level, const char* format, int32_t value);

// The per-user settings store, as the registry's own five operations on the one key
// "Software\Quelmark\Glimmerwing" of the current user. Each returns 0 on success.
struct PlatformStoreKey;
int32_t PlatformStoreOpenForRead(PlatformStoreKey** key);
// Copies the value's data, at most 4 bytes, little-endian over *value; fails (and
// leaves *value alone) when the value is missing or longer than 4 bytes.
int32_t PlatformStoreQueryDword(PlatformStoreKey* key, const char* name, uint32_t* value);
// Opens the key for writing, creating it (and its parents) when absent.
int32_t PlatformStoreOpenForWrite(PlatformStoreKey** key);
int32_t PlatformStoreSetDword(PlatformStoreKey* key, const char* name, uint32_t value);
void PlatformStoreClose(PlatformStoreKey* key);

// The saver window, as the frame driver asks for it. `window` and `deviceContext` are
// the host's own handles (HWND and HDC on Windows), opaque to the core.
//
// The client area's size in pixels.
void PlatformGetClientSize(void* window, int32_t* width, int32_t* height);
// Takes the window's device context, chooses its pixel format with PickPixelFormat and
// kSaverPixelFormatWishes (shell/pixel_format.h), creates the OpenGL context and makes
// it current. Either handle may come back null; the saver then draws nothing.
void PlatformCreateRenderingContext(void* window, void** deviceContext, void** renderContext);
// Makes no context current, deletes the context and gives the device context back.
void PlatformReleaseRenderingContext(void* window, void* deviceContext, void* renderContext);
// A timer message to the saver's handler every intervalMs until killed.
void PlatformStartTimer(void* window, uint32_t timerId, uint32_t intervalMs);
void PlatformKillTimer(void* window, uint32_t timerId);
// Shows the back buffer the frame drew.
void PlatformSwapBuffers(void* deviceContext);
// The host's default handling of every other saver-window message: closing the saver
// on user input, and the window system's defaults. Its result is the handler's result.
intptr_t PlatformDefaultSaverProc(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
