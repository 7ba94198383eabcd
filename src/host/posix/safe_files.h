// The files the Linux programs read and write (the settings file, its backups and lock,
// ~/.xscreensaver, glimmerwing-render's pictures), and the rules that keep them safe.
// This is the one description of those rules; docs/settings-file.md and
// docs/architecture.md point here. One file per job carries them out: safe_path_walk.*
// walks a path, safe_file_reading.cpp opens a file to read, safe_file_replacement.cpp
// replaces one and makes the files beside it, safe_file_lock.cpp takes the lock.
//
// - Only a regular file is read or replaced, or a new one made where nothing is. A FIFO,
//   a device, a socket, a folder, a dangling link or a link to any of them is refused
//   with the reason, and nothing ever blocks: opens are non-blocking, checked by fstat.
// - Nothing under /dev or /proc is read or replaced, nor anything a path reaches through
//   them (/dev/stdout is a link to whatever file the standard output is): a path that
//   enters one is refused before anything in it is opened or made, the line saying
//   where the path leads.
// - A path is walked one name at a time from a folder descriptor (openat with O_PATH and
//   O_NOFOLLOW), its symbolic links read and followed by the walk itself, and every file
//   is then opened, made, renamed or linked relative to the descriptor of its folder, so
//   no link swapped in along the path can redirect it. Folders made on the way (as
//   mkdir -p does) are made by the same walk, after its checks.
// - Another user's links (the kernel's protected_symlinks rule, for every link on the
//   way): once the walk has met something of a user who is neither this process's
//   effective user nor root, a link is followed only when it is this process's user's
//   or its owner also owns what it leads to, and never when it has a second name (a
//   hard link of it may have been made by anyone). So root, saving with a user's HOME,
//   never writes where that user's links point outside the user's own files.
// - A replacement is atomic: a new temporary file (O_CREAT | O_EXCL | O_NOFOLLOW) beside
//   the file, renamed over it once complete, so a read sees the old or the new file.
//   A link is followed only to a regular file, which is replaced in its own folder, so
//   the link stays. A file renamed in between the walk and the open (another process's
//   save) is looked at again, a few times, not refused.
// - A file that is not this user's keeps its owner, group and mode; one whose owner
//   cannot be kept (this user is not root) is not replaced. A read-only file (no write
//   bit at all, which holds for root too) or one this user may not open for writing is
//   left alone.
// - Files made beside one (its backups, its lock) are made with O_EXCL or
//   renameat2(RENAME_NOREPLACE) (linkat where the file system has no such rename):
//   never through a link, never over anything already there.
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

// Makes the missing folders above the last name of path, each with the given mode.
// Returns 0, or 1 with the reason (and nothing made past what refused).
int32_t MakeFoldersAbove(const char* path, uint32_t mode, char* reason, size_t reasonSize);

struct FileReplacement {
    int fd;                 // the temporary file, open for writing
    int folder;             // the folder of the file replaced, -1 once finished
    bool durable;           // flushed to disk before and after the rename
    int32_t error;          // the errno of a failed write, 0 while all is well
    bool othersFile;        // the file replaced is another user's: its owner must be kept
    uint32_t owner, group;  // given to the temporary file and the files made beside it
    uint32_t mode;          // their mode
    char target[PATH_MAX];  // the file replaced, as it resolves (a link's target)
    char name[NAME_MAX + 1];
    char temporary[NAME_MAX + 16];
};

// Checks that path may be replaced (nothing there, or a regular file the user may write,
// reached directly or through a link) and creates the temporary file beside the file it
// replaces, with the given mode (with the replaced file's owner and mode when it is
// another user's). Returns 0, or 1 with the reason and nothing changed.
int32_t BeginFileReplacement(const char* path, uint32_t mode, bool durable,
                             FileReplacement* replacement, char* reason, size_t reasonSize);
// Appends bytes to the temporary file; a failure is kept for the finish. Returns 0 or 1.
int32_t WriteFileReplacement(FileReplacement* replacement, const void* data, size_t size);
// Makes a complete file named the replaced file's name and suffix beside it, with the
// temporary file's owner and mode, never over anything already there. Returns 0, or 1
// with the reason (*taken set when something already has that name).
int32_t CreateFileBeside(const FileReplacement* replacement, const char* suffix, const void* data,
                         size_t size, bool* taken, char* reason, size_t reasonSize);
// Keeps data (the file as it was) beside the file replaced under the first of its name
// with .bak, .bak.1 ... .bak.9 that names nothing yet, so that a backup never replaces
// one kept before. Returns BackupKept with the suffix used (".bak", ".bak.1"...) in
// suffix, BackupNamesTaken when all of them are taken, or BackupFailed with the reason.
enum BackupResult : int32_t {
    BackupKept = 0,
    BackupNamesTaken = 1,
    BackupFailed = 2,
};
constexpr int32_t kMaxBackups = 10;
constexpr size_t kBackupSuffixSize = 16;
BackupResult KeepBackupBeside(const FileReplacement* replacement, const void* data, size_t size,
                              char suffix[kBackupSuffixSize], char* reason, size_t reasonSize);
// Removes temporary files that a replacement killed half-way left beside the file
// replaced, when they are older than an hour (a younger one may be another process's).
void RemoveStaleTemporaries(const FileReplacement* replacement);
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
