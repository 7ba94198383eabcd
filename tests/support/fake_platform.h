// Test doubles for the platform interface: a tick count the test sets, a record of the
// diagnostics reported, and a saver window whose operations log each call.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

void FakeSetTickCount(uint32_t tick);
// Text of the diagnostics reported since the last call, one line each.
std::string FakeTakeDiagnostics();

// The client size PlatformGetClientSize reports.
void FakeSetClientSize(int32_t width, int32_t height);
// The handles PlatformCreateRenderingContext hands out.
void FakeSetRenderingContext(PlatformDrawable* drawable, PlatformRenderContext* renderContext);
// What PlatformDefaultSaverProc returns.
void FakeSetDefaultProcResult(intptr_t result);
// The window operations called since the last call, one "Name arg arg" line each.
std::string FakeTakeWindowCalls();
