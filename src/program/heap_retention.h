// Keeping freed heap memory in the process while the saver runs (glibc's allocator).
#pragma once

#include <cstdint>

// Below this size an allocation comes from the heap, not a mapping of its own.
const int32_t kHeapMappingThreshold = 32 * 1024 * 1024;
// The free memory at the top of the heap that is kept rather than given back.
const int32_t kHeapKeptTop = 256 * 1024 * 1024;

// The software renderer allocates its per-frame working memory while a frame is drawn
// and frees it when the frame is done. By default that memory is given back to the
// system at once (whatever is free above 128 KiB at the heap's top, every block over
// 128 KiB mapped and unmapped on its own), so every frame faults the same pages in again,
// zeroed. With the thresholds above it stays in the process and is reused. Returns 1 when
// the allocator took both settings, 0 otherwise (another allocator: nothing changes).
int32_t KeepFreedHeapMemory();
