// Keeping freed heap memory in the process: glibc's mallopt thresholds.
#include "program/heap_retention.h"

#include <malloc.h>

int32_t KeepFreedHeapMemory()
{
    const bool mapping = mallopt(M_MMAP_THRESHOLD, kHeapMappingThreshold) == 1;
    const bool top = mallopt(M_TRIM_THRESHOLD, kHeapKeptTop) == 1;
    return mapping && top ? 1 : 0;
}
