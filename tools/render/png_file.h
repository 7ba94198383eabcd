// Writing an RGB picture as a PNG file, all or nothing.
#pragma once

#include <cstdint>

// Writes width by height pixels (RGBA, top row first; alpha is dropped) to path. The
// picture goes to a temporary file beside path that replaces path only once complete,
// so a failed write leaves no partial file. Only nothing, a regular file the user may
// write or a link to one is replaced; anything else (a device, a FIFO, a socket, a
// folder, a dangling link, a read-only file) is left as it is. Returns 0, or 1 with the
// path and the reason in error.
int32_t WritePngFile(const char* path, const unsigned char* rgba, int32_t width, int32_t height,
                     char* error, unsigned long errorSize);
// Whether WritePngFile could write path now, checked before any rendering so that a
// refused target costs no frames. Returns 0, or 1 with the path and the reason in error.
int32_t CheckPngTarget(const char* path, char* error, unsigned long errorSize);
