// The growable byte buffer the .reg text and its file bytes are built in.
#include "settings/reg_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

int32_t RegBufferAppend(RegBuffer* buffer, const char* bytes, size_t count)
{
    // An empty append needs no storage, so an empty buffer's data may stay null.
    if (count == 0) {
        return 0;
    }
    // Size never exceeds capacity, so this subtraction cannot wrap, while size + count could.
    if (count > buffer->capacity - buffer->size) {
        size_t wanted = buffer->size + count;
        if (wanted < buffer->size) {
            return 1;
        }
        // With 200 bytes held in 256, appending 400 wants 600 and doubles to 1024.
        size_t capacity = buffer->capacity < 256 ? 256 : buffer->capacity;
        while (capacity < wanted) {
            if (capacity > SIZE_MAX / 2) {
                capacity = wanted;
                break;
            }
            capacity *= 2;
        }
        // A failed realloc leaves the old block alone, so data changes only after the check.
        char* data = static_cast<char*>(std::realloc(buffer->data, capacity));
        if (data == nullptr) {
            return 1;
        }
        buffer->data = data;
        buffer->capacity = capacity;
    }
    std::memcpy(buffer->data + buffer->size, bytes, count);
    buffer->size += count;
    return 0;
}

void RegBufferFree(RegBuffer* buffer)
{
    std::free(buffer->data);
    *buffer = RegBuffer{};
}
