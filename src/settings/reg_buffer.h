// A growable byte buffer on the heap: what the settings file's bytes are read into and
// its text is rewritten into (reg_text_encoding.h, reg_file.h).
#pragma once

#include <cstddef>
#include <cstdint>

// All zero is an empty buffer.
struct RegBuffer {
    char* data;
    size_t size;
    size_t capacity;
};
// Returns 0, or 1 when the storage cannot be allocated (the buffer is then unchanged).
int32_t RegBufferAppend(RegBuffer* buffer, const char* bytes, size_t count);
void RegBufferFree(RegBuffer* buffer);
