// Reading and replacing only regular files (safe_file_writer.h). Every path is first
// walked link by link without opening anything (a path into /dev or /proc is refused),
// looked at with lstat before it is opened, opened with O_NOFOLLOW and O_NONBLOCK, and
// the open file checked again with fstat, so neither a link swapped in nor a FIFO or
// device can make the program block, write through it or replace it. A file that
// another process's save renamed away between the lstat and the open is looked up again.
#include "host/posix/safe_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/posix/path_split.h"

namespace {

constexpr time_t kStaleTemporarySeconds = 3600;
const char kTemporarySuffix[] = ".tmp-XXXXXX";
const char kLockSuffix[] = ".lock";
// How often a file replaced under an open is looked up again before it counts as
// unusable: a save renames in microseconds, so a second look nearly always succeeds.
constexpr int kOpenAttempts = 8;
constexpr int kLockPollMs = 10;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on links in one lookup
// Devices, the processes' streams and the kernel's own files: never read or replaced.
const char* const kSystemFolders[] = {"/dev", "/proc"};

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "something other than a file";
}

bool CopyPath(char* out, size_t size, const char* path)
{
    int written = std::snprintf(out, size, "%s", path);
    return written >= 0 && static_cast<size_t>(written) < size;
}

const char* SystemFolderOf(const char* absolute)
{
    for (const char* folder : kSystemFolders) {
        size_t length = std::strlen(folder);
        if (std::strncmp(absolute, folder, length) == 0 &&
            (absolute[length] == '\0' || absolute[length] == '/')) {
            return folder;
        }
    }
    return nullptr;
}

// Drops the last component of an absolute path ("" is the root).
void DropLastComponent(char* resolved)
{
    char* slash = std::strrchr(resolved, '/');
    if (slash != nullptr) *slash = '\0';
}

// Walks path as the kernel resolves it, component by component and link by link, with
// lstat and readlink only, and returns the system folder it enters on the way (nullptr:
// none); *throughLink tells whether a link led there. A path that cannot be walked (too
// long, too many links) is left to the checks that follow.
const char* SystemFolderOnTheWay(const char* path, bool* throughLink)
{
    *throughLink = false;
    char resolved[PATH_MAX] = "";
    if (path[0] != '/' && getcwd(resolved, sizeof resolved) == nullptr) return nullptr;
    if (std::strcmp(resolved, "/") == 0) resolved[0] = '\0';
    if (const char* folder = resolved[0] != '\0' ? SystemFolderOf(resolved) : nullptr) {
        return folder;
    }
    char pending[2 * PATH_MAX];
    if (!CopyPath(pending, sizeof pending, path)) return nullptr;
    size_t at = 0;
    int links = 0;
    for (;;) {
        while (pending[at] == '/') ++at;
        if (pending[at] == '\0') return nullptr;
        size_t end = at;
        while (pending[end] != '/' && pending[end] != '\0') ++end;
        const size_t length = end - at;
        const char* component = pending + at;
        at = end;
        if (length == 1 && component[0] == '.') continue;
        if (length == 2 && component[0] == '.' && component[1] == '.') {
            DropLastComponent(resolved);
            continue;
        }
        const size_t used = std::strlen(resolved);
        if (used + 1 + length >= sizeof resolved) return nullptr;
        resolved[used] = '/';
        std::memcpy(resolved + used + 1, component, length);
        resolved[used + 1 + length] = '\0';
        if (const char* folder = SystemFolderOf(resolved)) return folder;
        struct stat info;
        if (lstat(resolved, &info) != 0 || !S_ISLNK(info.st_mode)) continue;
        char target[PATH_MAX];
        ssize_t got = readlink(resolved, target, sizeof target - 1);
        if (++links > kMaxLinks || got <= 0) return nullptr;
        target[got] = '\0';
        *throughLink = true;
        // What is left to walk: the link's text, then the rest of the path.
        char rest[2 * PATH_MAX];
        int written = std::snprintf(rest, sizeof rest, "%s%s", target, pending + at);
        if (written < 0 || static_cast<size_t>(written) >= sizeof rest) return nullptr;
        std::memcpy(pending, rest, static_cast<size_t>(written) + 1);
        at = 0;
        if (target[0] == '/') {
            resolved[0] = '\0';
        } else {
            DropLastComponent(resolved);
        }
    }
}

// What is at path: a regular file (found is then the file itself, a link's target when
// path is a link to one), nothing, or something that must not be touched.
FileCheck FindRegularFile(const char* path, char* found, size_t foundSize, struct stat* info,
                          char* reason, size_t reasonSize)
{
    if (!CopyPath(found, foundSize, path)) {
        std::snprintf(reason, reasonSize, "the path is too long");
        return FileRefused;
    }
    bool throughLink = false;
    if (const char* folder = SystemFolderOnTheWay(path, &throughLink)) {
        std::snprintf(reason, reasonSize,
                      throughLink ? "it leads to a file under %s, not one to read or replace"
                                  : "it is under %s, not a file to read or replace",
                      folder);
        return FileRefused;
    }
    if (lstat(path, info) != 0) {
        if (errno == ENOENT) return FileMissing;
        std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        return FileRefused;
    }
    if (S_ISLNK(info->st_mode)) {
        char target[PATH_MAX];
        if (realpath(path, target) == nullptr) {
            if (errno == ENOENT) {
                std::snprintf(reason, reasonSize, "it is a symbolic link to nothing");
            } else {
                std::snprintf(reason, reasonSize,
                              "it is a symbolic link that cannot be followed: %s",
                              std::strerror(errno));
            }
            return FileRefused;
        }
        if (lstat(target, info) != 0) {
            std::snprintf(reason, reasonSize, "%s: %s", target, std::strerror(errno));
            return FileRefused;
        }
        if (!S_ISREG(info->st_mode)) {
            std::snprintf(reason, reasonSize, "it is a symbolic link to %s, not to a regular file",
                          KindOf(info->st_mode));
            return FileRefused;
        }
        if (!CopyPath(found, foundSize, target)) {
            std::snprintf(reason, reasonSize, "the path is too long");
            return FileRefused;
        }
        return FileRegular;
    }
    if (!S_ISREG(info->st_mode)) {
        std::snprintf(reason, reasonSize, "it is %s, not a regular file", KindOf(info->st_mode));
        return FileRefused;
    }
    return FileRegular;
}

// Opens the regular file found by FindRegularFile, never following a link, never
// blocking, and only when it is still that file. Returns -1 with errno on failure.
int OpenFoundFile(const char* found, const struct stat& expected, int flags)
{
    int fd = open(found, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != expected.st_dev ||
        info.st_ino != expected.st_ino) {
        close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

enum Writability { Writable, NotWritable, ReplacedMeanwhile };

// A file is writable when it has a write permission bit at all (so a read-only file
// stays read-only for root too, whom the kernel lets write anything) and the kernel
// lets this user open it for writing (owner, group, ACLs, read-only mounts).
Writability CheckWritable(const char* found, const struct stat& info, char* reason,
                          size_t reasonSize)
{
    if ((info.st_mode & 0222) == 0) {
        std::snprintf(reason, reasonSize, "it is read-only");
        return NotWritable;
    }
    int fd = OpenFoundFile(found, info, O_WRONLY);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            std::snprintf(reason, reasonSize, "it is read-only for this user");
        } else if (errno == ESTALE || errno == ENOENT) {
            std::snprintf(reason, reasonSize, "it changed while it was being checked");
            return ReplacedMeanwhile;
        } else {
            std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        }
        return NotWritable;
    }
    close(fd);
    return Writable;
}

// FindRegularFile, and for a regular file CheckWritable: a file that is replaced in
// between is looked at again.
FileCheck FindReplaceableFile(const char* path, char* found, size_t foundSize, struct stat* info,
                              char* reason, size_t reasonSize)
{
    for (int attempt = 1;; ++attempt) {
        FileCheck check = FindRegularFile(path, found, foundSize, info, reason, reasonSize);
        if (check != FileRegular) return check;
        Writability writable = CheckWritable(found, *info, reason, reasonSize);
        if (writable == Writable) return FileRegular;
        if (writable == NotWritable || attempt == kOpenAttempts) return FileRefused;
    }
}

// Gives the temporary file the owner and group of the file it replaces, as far as the
// process may: root both, another user a group of its own; otherwise they stay its own.
void KeepOwner(int fd, const struct stat& replaced)
{
    if (replaced.st_uid == geteuid() && replaced.st_gid == getegid()) return;
    if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        return;  // not permitted: the file becomes this user's, as any new file
    }
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t put = write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Makes a rename in the folder of path durable.
void SyncFolderOf(const char* path)
{
    char folder[PATH_MAX];
    if (SplitPath(path, folder, sizeof folder) == nullptr) return;
    int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace

int OpenRegularFileForReading(const char* path, FileCheck* check, char* reason, size_t reasonSize)
{
    for (int attempt = 1;; ++attempt) {
        char found[PATH_MAX];
        struct stat info;
        *check = FindRegularFile(path, found, sizeof found, &info, reason, reasonSize);
        if (*check != FileRegular) return -1;
        int fd = OpenFoundFile(found, info, O_RDONLY);
        if (fd >= 0) return fd;
        if (errno == ESTALE && attempt < kOpenAttempts) continue;
        *check = errno == ENOENT ? FileMissing : FileRefused;
        std::snprintf(
            reason, reasonSize, "%s",
            errno == ESTALE ? "it changed while it was being opened" : std::strerror(errno));
        return -1;
    }
}

int32_t BeginFileReplacement(const char* path, uint32_t mode, bool durable,
                             FileReplacement* replacement, char* reason, size_t reasonSize)
{
    *replacement = FileReplacement{};
    replacement->fd = -1;
    replacement->durable = durable;
    struct stat info;
    FileCheck check = FindReplaceableFile(path, replacement->target, sizeof replacement->target,
                                          &info, reason, reasonSize);
    if (check == FileRefused) {
        return 1;
    }
    int written = std::snprintf(replacement->temporary, sizeof replacement->temporary, "%s%s",
                                replacement->target, kTemporarySuffix);
    if (written < 0 || static_cast<size_t>(written) >= sizeof replacement->temporary) {
        std::snprintf(reason, reasonSize, "the path is too long");
        return 1;
    }
    replacement->fd = mkostemp(replacement->temporary, O_CLOEXEC);
    if (replacement->fd < 0) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        return 1;
    }
    if (check == FileRegular) {
        KeepOwner(replacement->fd, info);
    }
    if (fchmod(replacement->fd, static_cast<mode_t>(mode)) != 0) {
        replacement->error = errno;
    }
    return 0;
}

int32_t CheckFileReplaceable(const char* path, char* reason, size_t reasonSize)
{
    char found[PATH_MAX];
    struct stat info;
    FileCheck check = FindReplaceableFile(path, found, sizeof found, &info, reason, reasonSize);
    if (check == FileRefused) return 1;
    if (check == FileRegular) return 0;
    // Nothing there: the new file goes into the folder the path names.
    char folder[PATH_MAX];
    SplitPath(found, folder, sizeof folder);  // fits: found does
    if (stat(folder, &info) != 0) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        return 1;
    }
    if (!S_ISDIR(info.st_mode)) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(ENOTDIR));
        return 1;
    }
    return 0;
}

int32_t WriteFileReplacement(FileReplacement* replacement, const void* data, size_t size)
{
    if (replacement->error == 0 &&
        !WriteAll(replacement->fd, static_cast<const char*>(data), size)) {
        replacement->error = errno;
    }
    return replacement->error == 0 ? 0 : 1;
}

int32_t FinishFileReplacement(FileReplacement* replacement, char* reason, size_t reasonSize)
{
    int error = replacement->error;
    if (error == 0 && replacement->durable && fsync(replacement->fd) != 0) {
        error = errno;
    }
    if (close(replacement->fd) != 0 && error == 0) {
        error = errno;
    }
    replacement->fd = -1;
    if (error != 0) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(error));
        AbandonFileReplacement(replacement);
        return 1;
    }
    // The target was checked when the replacement began; whatever was put in its place
    // since then (a FIFO, a link) is not replaced either.
    struct stat info;
    if (lstat(replacement->target, &info) == 0 && !S_ISREG(info.st_mode)) {
        std::snprintf(reason, reasonSize, "it is %s, not a regular file", KindOf(info.st_mode));
        AbandonFileReplacement(replacement);
        return 1;
    }
    if (rename(replacement->temporary, replacement->target) != 0) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        AbandonFileReplacement(replacement);
        return 1;
    }
    if (replacement->durable) {
        SyncFolderOf(replacement->target);
    }
    return 0;
}

void AbandonFileReplacement(FileReplacement* replacement)
{
    if (replacement->fd >= 0) {
        close(replacement->fd);
        replacement->fd = -1;
    }
    if (replacement->temporary[0] != '\0') {
        unlink(replacement->temporary);
        replacement->temporary[0] = '\0';
    }
}

int32_t LockFileForReplacement(const char* path, FileLock* lock, char* reason, size_t reasonSize)
{
    lock->fd = -1;
    char found[PATH_MAX];
    struct stat info;
    if (FindRegularFile(path, found, sizeof found, &info, reason, reasonSize) == FileRefused) {
        return 1;
    }
    char lockPath[PATH_MAX + sizeof kLockSuffix];
    std::snprintf(lockPath, sizeof lockPath, "%s%s", found, kLockSuffix);
    const char* slash = std::strrchr(lockPath, '/');
    const char* lockName = slash != nullptr ? slash + 1 : lockPath;
    // Opened only when it is a regular file, or made afresh; read-only is enough to lock.
    if (lstat(lockPath, &info) == 0 && !S_ISREG(info.st_mode)) {
        std::snprintf(reason, reasonSize, "its lock file %s is %s, not a regular file", lockName,
                      KindOf(info.st_mode));
        return 1;
    }
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(lockPath, flags | O_CREAT | O_EXCL, 0644);
    bool made = fd >= 0 || errno != EEXIST;
    if (fd >= 0) {
        if (fchmod(fd, 0644) != 0) {
            // the umask's mode: other users may then not lock it, as with any file
        }
    } else if (!made) {
        fd = open(lockPath, flags);
    }
    if (fd < 0) {
        std::snprintf(reason, reasonSize, "its lock file %s cannot be %s: %s", lockName,
                      made ? "made" : "opened", std::strerror(errno));
        return 1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        std::snprintf(reason, reasonSize, "its lock file %s is not a regular file", lockName);
        return 1;
    }
    for (int waited = 0;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock->fd = fd;
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            std::snprintf(reason, reasonSize, "its lock file %s cannot be locked: %s", lockName,
                          std::strerror(errno));
            break;
        }
        if (waited >= kFileLockWaitMs) {
            std::snprintf(reason, reasonSize, "another save of it did not finish within %d s",
                          kFileLockWaitMs / 1000);
            break;
        }
        usleep(kLockPollMs * 1000);
        waited += kLockPollMs;
    }
    close(fd);
    return 1;
}

void UnlockFile(FileLock* lock)
{
    if (lock->fd >= 0) {
        close(lock->fd);  // closing the only descriptor releases the lock
        lock->fd = -1;
    }
}

int32_t ReplaceFileWith(const char* path, const void* data, size_t size, uint32_t mode,
                        bool durable, char* reason, size_t reasonSize)
{
    FileReplacement replacement;
    if (BeginFileReplacement(path, mode, durable, &replacement, reason, reasonSize) != 0) {
        return 1;
    }
    WriteFileReplacement(&replacement, data, size);
    return FinishFileReplacement(&replacement, reason, reasonSize);
}

void RemoveStaleTemporaries(const char* target)
{
    char folder[PATH_MAX];
    const char* name = SplitPath(target, folder, sizeof folder);
    if (name == nullptr) return;
    char prefix[PATH_MAX];
    int prefixLength = std::snprintf(prefix, sizeof prefix, "%s.tmp-", name);
    if (prefixLength < 0 || static_cast<size_t>(prefixLength) >= sizeof prefix) return;
    DIR* dir = opendir(folder);
    if (dir == nullptr) return;
    const size_t randomLength = std::strlen("XXXXXX");
    time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix, static_cast<size_t>(prefixLength)) != 0 ||
            std::strlen(entry->d_name) != static_cast<size_t>(prefixLength) + randomLength) {
            continue;
        }
        struct stat info;
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && now - info.st_mtime > kStaleTemporarySeconds) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}
