// The saver the idle launcher runs: which program (given, else the glimmerwing beside the
// launcher, else the first on PATH), its start as a child with "-s" (an argument vector,
// never a shell), and the one line that tells how a child ended when it did not end by
// itself with status 0.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

constexpr size_t kSaverPathSize = 4096;

// Into path: `given` when it is not null, else the program named glimmerwing in the folder
// of /proc/self/exe, else the first executable glimmerwing on $PATH. Returns 0, or 1 with
// what is wrong in error (the given program cannot be run, or none is found).
int32_t FindSaverProgram(const char* given, char* path, char* error, size_t errorSize);
// Starts `path -s` with the launcher's environment, no signal blocked and the launcher's
// handled signals back at their defaults. Returns 0 with *pid set, or an errno value.
int32_t StartSaverChild(const char* path, pid_t* pid);
// For a wait status: false when the child exited with status 0; else true with the line
// ("the saver (pid N) ended by signal 11 (Segmentation fault)", "... with status 3").
bool DescribeSaverEnd(pid_t pid, int waitStatus, char* line, size_t lineSize);
