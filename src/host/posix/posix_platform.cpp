// POSIX side of the platform interface: the monotonic millisecond tick, process exit
// and the diagnostic hook (one line on stderr, since a silent exit helps no one).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/posix/log_line.h"
#include "platform.h"

uint32_t PlatformTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps like the platform's 32-bit counter
}

void PlatformExitProcess(int32_t status)
{
    std::fflush(stdout);
    std::exit(status);
}

void PlatformDiagnostic(int32_t level, const char* format, int32_t value)
{
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) {
        text[--length] = '\0';
    }
    LogLine("%s (level %d)", text, static_cast<int>(level));
}
