// The idle launcher's command line: -timeout SECONDS, -saver PATH, -verbose, -help and
// -version, each after - or --, in any case, a value as the next argument or after '='.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest timeout every backend can hold (the X server counts whole seconds in 16
// bits): about 9 hours.
constexpr uint32_t kMaxIdleTimeoutS = 32767;
constexpr uint32_t kDefaultIdleTimeoutS = 600;

struct IdleOptions {
    uint32_t timeoutS;  // 1..kMaxIdleTimeoutS
    const char* saver;  // the saver program given with -saver; null: the usual one
    bool verbose;       // a line per decision
    bool help;          // wins over everything else given, right or wrong
    bool version;       // wins over everything else but -help
};

// Reads argv into *options (the defaults first). Returns 0, or 1 with what is wrong in
// error (one line, the argument quoted and cut).
int32_t ParseIdleOptions(int32_t argc, char** argv, IdleOptions* options, char* error,
                         size_t errorSize);
