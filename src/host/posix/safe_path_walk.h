// Walking a path to the file it names, for the safe files (safe_files.h, whose rules it
// applies): one name at a time from a folder descriptor, links read and followed by the
// walk itself, /dev and /proc refused on entry, another user's links only to what that
// user owns. What the walk finds is then opened or made relative to its folder.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "host/posix/safe_files.h"

struct PathWalk {
    int folder;               // the folder holding the last name (O_PATH), -1 when not reached
    char name[NAME_MAX + 1];  // the last name in that folder
    char shown[PATH_MAX];     // the path as it resolves, for lines and records
    struct stat info;         // what is at the last name (not a link); zero when nothing is
};

// Walks path to its last name, following links to the end. Returns FileRegular when a
// regular file is there, FileMissing when nothing is (the folder reached, or -1 and the
// reason when a folder on the way is missing too), or FileRefused with the reason.
// Ends with walk->folder open, or -1: EndPathWalk closes it.
FileCheck WalkToFile(const char* path, PathWalk* walk, char* reason, size_t reasonSize);
// Walks to the folder of path's last name, making the missing folders on the way with
// mode, and leaves the last name alone. Returns 0 with walk->folder open, or 1 with the
// reason.
int32_t WalkMakingFolders(const char* path, uint32_t mode, PathWalk* walk, char* reason,
                          size_t reasonSize);
void EndPathWalk(PathWalk* walk);

// "a folder", "a FIFO", ...: what a mode is, for the lines that refuse it.
const char* FileKindOf(mode_t mode);
