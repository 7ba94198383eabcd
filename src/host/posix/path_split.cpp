// Splitting a path into folder and name (path_split.h).
#include "host/posix/path_split.h"

#include <cstring>

// Both the copied folder and the returned name come from one search for the last slash.
const char* SplitPath(const char* path, char* folder, size_t size)
{
    if (size > 0) folder[0] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const char* start = slash == nullptr ? "." : slash == path ? "/" : path;
    size_t length = slash == nullptr || slash == path ? 1 : static_cast<size_t>(slash - path);
    // The NUL needs a byte too: "/usr/a" gives length 4, so size must be at least 5.
    if (length >= size) return nullptr;
    std::memcpy(folder, start, length);
    folder[length] = '\0';
    return name;
}
