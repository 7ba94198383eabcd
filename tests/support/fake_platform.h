// Test doubles for the platform interface: a tick count the test sets, and a record of
// the diagnostics reported.
#pragma once

#include <cstdint>
#include <string>

void FakeSetTickCount(uint32_t tick);
// Text of the diagnostics reported since the last call, one line each.
std::string FakeTakeDiagnostics();
