// Reading and replacing only regular files (safe_file_writer.h). Every path is looked at
// with lstat before it is opened, opened with O_NOFOLLOW and O_NONBLOCK, and the open
// file checked again with fstat, so neither a link swapped in nor a FIFO or device can
// make the program block, write through it or replace it.
#include "host/posix/safe_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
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

// What is at path: a regular file (found is then the file itself, a link's target when
// path is a link to one), nothing, or something that must not be touched.
FileCheck FindRegularFile(const char* path, char* found, size_t foundSize, struct stat* info,
                          char* reason, size_t reasonSize)
{
    if (!CopyPath(found, foundSize, path)) {
        std::snprintf(reason, reasonSize, "the path is too long");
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

// A file is writable when it has a write permission bit at all (so a read-only file
// stays read-only for root too, whom the kernel lets write anything) and the kernel
// lets this user open it for writing (owner, group, ACLs, read-only mounts).
bool CheckWritable(const char* found, const struct stat& info, char* reason, size_t reasonSize)
{
    if ((info.st_mode & 0222) == 0) {
        std::snprintf(reason, reasonSize, "it is read-only");
        return false;
    }
    int fd = OpenFoundFile(found, info, O_WRONLY);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            std::snprintf(reason, reasonSize, "it is read-only for this user");
        } else if (errno == ESTALE) {
            std::snprintf(reason, reasonSize, "it changed while it was being checked");
        } else {
            std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        }
        return false;
    }
    close(fd);
    return true;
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
    char found[PATH_MAX];
    struct stat info;
    *check = FindRegularFile(path, found, sizeof found, &info, reason, reasonSize);
    if (*check != FileRegular) return -1;
    int fd = OpenFoundFile(found, info, O_RDONLY);
    if (fd < 0) {
        *check = errno == ENOENT ? FileMissing : FileRefused;
        std::snprintf(
            reason, reasonSize, "%s",
            errno == ESTALE ? "it changed while it was being opened" : std::strerror(errno));
    }
    return fd;
}

int32_t BeginFileReplacement(const char* path, uint32_t mode, bool durable,
                             FileReplacement* replacement, char* reason, size_t reasonSize)
{
    *replacement = FileReplacement{};
    replacement->fd = -1;
    replacement->durable = durable;
    struct stat info;
    FileCheck check = FindRegularFile(path, replacement->target, sizeof replacement->target, &info,
                                      reason, reasonSize);
    if (check == FileRefused ||
        (check == FileRegular && !CheckWritable(replacement->target, info, reason, reasonSize))) {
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
    if (fchmod(replacement->fd, static_cast<mode_t>(mode)) != 0) {
        replacement->error = errno;
    }
    return 0;
}

int32_t CheckFileReplaceable(const char* path, char* reason, size_t reasonSize)
{
    char found[PATH_MAX];
    struct stat info;
    FileCheck check = FindRegularFile(path, found, sizeof found, &info, reason, reasonSize);
    if (check == FileRefused) return 1;
    if (check == FileRegular) return CheckWritable(found, info, reason, reasonSize) ? 0 : 1;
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
