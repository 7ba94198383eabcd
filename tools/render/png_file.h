// Writing an RGB picture as a PNG file, all or nothing.
#pragma once

#include <cstdint>

// Writes width by height pixels (RGBA, top row first; alpha is dropped) to path. The
// picture goes to a temporary file beside path that replaces path only once complete,
// so a failed write leaves no partial file. Returns 0, or 1 with errno-style text in
// error.
int32_t WritePngFile(const char* path, const unsigned char* rgba, int32_t width, int32_t height,
                     char* error, unsigned long errorSize);
