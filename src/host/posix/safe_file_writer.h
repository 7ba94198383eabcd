// Reading and replacing the files the programs own, and nothing else: a file is read or
// replaced only when it is a regular file (a symbolic link is followed only to one, which
// is then replaced in its own folder, so the link stays), opening never blocks on a FIFO
// or a device, and a file the user may not write is left alone. Nothing under /dev or
// /proc is read or replaced, nor anything a path leads to through them (/dev/stdout is
// a link to whatever file the standard output is). A replacement is atomic: a temporary
// file beside the file, renamed over it once complete, with the replaced file's owner
// and group when the process may give them. A file replaced between the check and the
// open (another process's save) is looked at again, a few times, not refused.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

enum FileCheck : int32_t {
    FileRegular = 0,  // a regular file (or a link to one) is there
    FileMissing = 1,  // nothing is there: a new file may be created
    FileRefused = 2,  // something else is there, or it cannot be used: see the reason
};

// Opens the file at path for reading, without blocking, when it is a regular file.
// Returns the descriptor; or -1 with *check FileMissing, or FileRefused and the reason
// (for a line on stderr) in reason.
int OpenRegularFileForReading(const char* path, FileCheck* check, char* reason, size_t reasonSize);

struct FileReplacement {
    int fd;                 // the temporary file, open for writing
    bool durable;           // flushed to disk before and after the rename
    int32_t error;          // the errno of a failed write, 0 while all is well
    char target[PATH_MAX];  // the file replaced: the path, or its link's target
    char temporary[PATH_MAX + 16];
};

// Checks that path may be replaced (nothing there, or a regular file the user may write,
// reached directly or through a link) and creates the temporary file with the given
// mode beside the file it replaces. Returns 0, or 1 with the reason and nothing changed.
int32_t BeginFileReplacement(const char* path, uint32_t mode, bool durable,
                             FileReplacement* replacement, char* reason, size_t reasonSize);
// Appends bytes to the temporary file; a failure is kept for the finish. Returns 0 or 1.
int32_t WriteFileReplacement(FileReplacement* replacement, const void* data, size_t size);
// Renames the complete temporary file over the target. Returns 0, or 1 with the reason,
// the temporary file removed and the target unchanged.
int32_t FinishFileReplacement(FileReplacement* replacement, char* reason, size_t reasonSize);
// Removes the temporary file; the target stays as it was.
void AbandonFileReplacement(FileReplacement* replacement);

// Whether BeginFileReplacement would take path now (nothing there in an existing
// folder, or a regular file the user may write), without creating anything, so that a
// program can refuse a target before its work rather than after. Returns 0, or 1 with
// the reason.
int32_t CheckFileReplaceable(const char* path, char* reason, size_t reasonSize);

// An advisory lock that serialises the saves of one file: flock on "<file>.lock" beside
// it (beside a link's target). The lock file is made when missing (empty, mode 0644, so
// that any user who may save the file may lock it, root's saves included) and left
// there: removing it would let a third save lock a new file while a second still waits
// on the old one.
struct FileLock {
    int fd;  // -1 while not held
};
constexpr int32_t kFileLockWaitMs = 5000;
// Takes the lock of path, waiting up to kFileLockWaitMs for another holder. Returns 0,
// or 1 with the reason (another save that does not finish, a lock file that is not a
// regular file or cannot be made).
int32_t LockFileForReplacement(const char* path, FileLock* lock, char* reason, size_t reasonSize);
void UnlockFile(FileLock* lock);

// The three steps at once, for data that is all in memory.
int32_t ReplaceFileWith(const char* path, const void* data, size_t size, uint32_t mode,
                        bool durable, char* reason, size_t reasonSize);

// Removes temporary files that a replacement killed half-way left beside target, when
// they are older than an hour (a younger one may be another process's, still running).
void RemoveStaleTemporaries(const char* target);
