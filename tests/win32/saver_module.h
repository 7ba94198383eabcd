// For the host tests: glimmerwing.scr, which lands next to them, opened as a data file
// so that its resources can be read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The path of glimmerwing.scr beside the running test program.
std::string SaverModulePath();
HMODULE LoadSaverModule();
// The bytes of one resource in one language; empty when there is none.
std::vector<uint8_t> LoadResourceBytes(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
