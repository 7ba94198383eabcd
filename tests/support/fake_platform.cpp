// Fake host for unit tests: the tick count is whatever the test set; exit really exits
// (tests use death tests for it); diagnostics are collected for inspection.
#include "support/fake_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform.h"

namespace {
uint32_t gFakeTick = 0;
std::string gDiagnostics;
}  // namespace

void FakeSetTickCount(uint32_t tick) { gFakeTick = tick; }

std::string FakeTakeDiagnostics()
{
    std::string text;
    text.swap(gDiagnostics);
    return text;
}

uint32_t PlatformTickCount() { return gFakeTick; }

void PlatformExitProcess(int32_t status) { std::exit(status); }

void PlatformDiagnostic(int32_t level, const char* format, int32_t value)
{
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    gDiagnostics += std::to_string(level) + ":" + text;
}
