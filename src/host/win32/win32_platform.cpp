// Windows side of the platform interface: the millisecond tick, process exit and the
// diagnostic hook.
#include <windows.h>

#include <cstdio>

#include "platform.h"

uint32_t PlatformTickCount()
{
    // Milliseconds since the system started, wrapping after about 49.7 days: the frame
    // clock's step arithmetic is defined on exactly this counter.
    return static_cast<uint32_t>(GetTickCount());
}

void PlatformExitProcess(int32_t status) { ExitProcess(static_cast<UINT>(status)); }

void PlatformDiagnostic(int32_t level, const char* format, int32_t value)
{
    // A screen saver has no console: the text goes to the debugger's output, which is
    // silent when none is attached.
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    char line[300];
    std::snprintf(line, sizeof line, "glimmerwing: %s (level %d)\n", text, static_cast<int>(level));
    OutputDebugStringA(line);
}
