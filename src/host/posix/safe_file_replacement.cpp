// Replacing a regular file, and making files beside it (its backups among them;
// safe_files.h): the path is walked to its folder, and everything after is done relative
// to that folder's descriptor: the temporary file made with O_EXCL and O_NOFOLLOW, its
// owner and mode set through its descriptor, files beside it put in place with
// renameat2(RENAME_NOREPLACE) (or linkat), and the temporary renamed over the file once
// complete.
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/posix/safe_files.h"
#include "host/posix/safe_path_walk.h"

namespace {

constexpr time_t kStaleTemporarySeconds = 3600;
const char kTemporaryInfix[] = ".tmp-";
constexpr size_t kRandomLength = 6;
constexpr int kTemporaryAttempts = 100;
// How often a file changed under the check is looked up again (as for reading).
constexpr int kCheckAttempts = 8;

enum Writability { Writable, NotWritable, ChangedMeanwhile };

// A file is writable when it has a write permission bit at all (so a read-only file
// stays read-only for root too, whom the kernel lets write anything) and the kernel
// lets this user open it for writing (owner, group, ACLs, read-only mounts).
Writability CheckWritable(const PathWalk& walk, char* reason, size_t reasonSize)
{
    if ((walk.info.st_mode & 0222) == 0) {
        std::snprintf(reason, reasonSize, "it is read-only");
        return NotWritable;
    }
    int fd = openat(walk.folder, walk.name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            std::snprintf(reason, reasonSize, "it is read-only for this user");
            return NotWritable;
        }
        if (errno == ELOOP || errno == ENOENT) {
            std::snprintf(reason, reasonSize, "it changed while it was being checked");
            return ChangedMeanwhile;
        }
        std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        return NotWritable;
    }
    struct stat info;
    const bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      info.st_dev == walk.info.st_dev && info.st_ino == walk.info.st_ino;
    close(fd);
    if (!same) {
        std::snprintf(reason, reasonSize, "it changed while it was being checked");
        return ChangedMeanwhile;
    }
    return Writable;
}

// Only root can give a new file another user's ownership.
bool CanKeepOwner(const struct stat& info) { return info.st_uid == geteuid() || geteuid() == 0; }

// The walk to a file that may be replaced: nothing there, or a regular file this user
// may write and whose owner a replacement can keep. A file changed in between is looked
// at again.
FileCheck FindReplaceableFile(const char* path, PathWalk* walk, char* reason, size_t reasonSize)
{
    for (int attempt = 1;; ++attempt) {
        FileCheck check = WalkToFile(path, walk, reason, reasonSize);
        if (check != FileRegular) return check;
        Writability writable = CheckWritable(*walk, reason, reasonSize);
        if (writable == Writable) {
            if (CanKeepOwner(walk->info)) return FileRegular;
            std::snprintf(reason, reasonSize,
                          "it is another user's file (uid %u), and a replacement by this user "
                          "could not keep its owner",
                          static_cast<unsigned>(walk->info.st_uid));
            return FileRefused;
        }
        if (writable == NotWritable || attempt == kCheckAttempts) return FileRefused;
        EndPathWalk(walk);
    }
}

// Makes a new temporary file "<name>.tmp-XXXXXX" in folder, never over anything.
int MakeTemporary(int folder, const char* name, char* temporary, size_t size)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        unsigned char random[kRandomLength];
        if (getrandom(random, sizeof random, GRND_NONBLOCK) !=
            static_cast<ssize_t>(kRandomLength)) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) * 2654435761u ^
                                   static_cast<uint64_t>(getpid()) << 20 ^
                                   static_cast<uint64_t>(attempt);
            for (size_t i = 0; i < kRandomLength; ++i) {
                random[i] = static_cast<unsigned char>(mixed >> (8 * i));
            }
        }
        char suffix[kRandomLength + 1];
        for (size_t i = 0; i < kRandomLength; ++i) {
            suffix[i] = kLetters[random[i] % (sizeof kLetters - 1)];
        }
        suffix[kRandomLength] = '\0';
        const int written = std::snprintf(temporary, size, "%s%s%s", name, kTemporaryInfix, suffix);
        if (written < 0 || static_cast<size_t>(written) >= size) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd =
            openat(folder, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives a file made for the replacement its owner, group and mode. Returns 0, or the
// errno of what failed; another user's file whose owner cannot be given fails.
int GiveOwnerAndMode(const FileReplacement& replacement, int fd)
{
    if (replacement.othersFile) {
        if (fchown(fd, replacement.owner, replacement.group) != 0) return errno;
    } else if (replacement.group != getegid() &&
               fchown(fd, static_cast<uid_t>(-1), replacement.group) != 0) {
        // not permitted: the file gets this user's group, as any new file
    }
    return fchmod(fd, static_cast<mode_t>(replacement.mode)) == 0 ? 0 : errno;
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

// Makes a rename in the folder durable.
void SyncFolder(int folder)
{
    int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool CopyName(char* out, size_t size, const char* text)
{
    const int written = std::snprintf(out, size, "%s", text);
    return written >= 0 && static_cast<size_t>(written) < size;
}

}  // namespace

int32_t CheckFileReplaceable(const char* path, char* reason, size_t reasonSize)
{
    PathWalk walk;
    FileCheck check = FindReplaceableFile(path, &walk, reason, reasonSize);
    const bool usable = check != FileRefused && walk.folder >= 0;
    EndPathWalk(&walk);
    return usable ? 0 : 1;
}

int32_t BeginFileReplacement(const char* path, uint32_t mode, bool durable,
                             FileReplacement* replacement, char* reason, size_t reasonSize)
{
    *replacement = FileReplacement{};
    replacement->fd = -1;
    replacement->folder = -1;
    replacement->durable = durable;
    PathWalk walk;
    FileCheck check = FindReplaceableFile(path, &walk, reason, reasonSize);
    if (check == FileRefused || walk.folder < 0) {
        EndPathWalk(&walk);
        return 1;
    }
    if (!CopyName(replacement->target, sizeof replacement->target, walk.shown) ||
        !CopyName(replacement->name, sizeof replacement->name, walk.name)) {
        std::snprintf(reason, reasonSize, "the path is too long");
        EndPathWalk(&walk);
        return 1;
    }
    // Another user's file keeps its owner and mode; this user's gets the mode asked for.
    replacement->othersFile = check == FileRegular && walk.info.st_uid != geteuid();
    replacement->owner = replacement->othersFile ? walk.info.st_uid : geteuid();
    replacement->group = check == FileRegular ? walk.info.st_gid : getegid();
    replacement->mode = replacement->othersFile ? (walk.info.st_mode & 0777) : mode;
    replacement->fd = MakeTemporary(walk.folder, walk.name, replacement->temporary,
                                    sizeof replacement->temporary);
    if (replacement->fd < 0) {
        std::snprintf(reason, reasonSize, "%s",
                      errno == ENAMETOOLONG ? "the path is too long" : std::strerror(errno));
        replacement->temporary[0] = '\0';
        EndPathWalk(&walk);
        return 1;
    }
    replacement->folder = walk.folder;  // the replacement's own now
    walk.folder = -1;
    const int error = GiveOwnerAndMode(*replacement, replacement->fd);
    if (error != 0 && replacement->othersFile) {
        std::snprintf(reason, reasonSize, "its owner cannot be kept: %s", std::strerror(error));
        AbandonFileReplacement(replacement);
        return 1;
    }
    replacement->error = error;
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

int32_t CreateFileBeside(const FileReplacement* replacement, const char* suffix, const void* data,
                         size_t size, bool* taken, char* reason, size_t reasonSize)
{
    *taken = false;
    char name[NAME_MAX + 1];
    const int written = std::snprintf(name, sizeof name, "%s%s", replacement->name, suffix);
    if (written < 0 || static_cast<size_t>(written) >= sizeof name) {
        std::snprintf(reason, reasonSize, "the path is too long");
        return 1;
    }
    char temporary[NAME_MAX + 16];
    int fd = MakeTemporary(replacement->folder, replacement->name, temporary, sizeof temporary);
    if (fd < 0) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        return 1;
    }
    int error = WriteAll(fd, static_cast<const char*>(data), size) ? 0 : errno;
    if (error == 0 && replacement->durable && fsync(fd) != 0) error = errno;
    if (error == 0) error = GiveOwnerAndMode(*replacement, fd);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && renameat2(replacement->folder, temporary, replacement->folder, name,
                                RENAME_NOREPLACE) != 0) {
        error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // No such rename on this file system: a second name, which never replaces either.
            error = linkat(replacement->folder, temporary, replacement->folder, name, 0) == 0
                        ? 0
                        : errno;
        }
    }
    unlinkat(replacement->folder, temporary, 0);  // gone already when renamed
    if (error != 0) {
        *taken = error == EEXIST;
        std::snprintf(reason, reasonSize, "%s", std::strerror(error));
        return 1;
    }
    if (replacement->durable) SyncFolder(replacement->folder);
    return 0;
}

BackupResult KeepBackupBeside(const FileReplacement* replacement, const void* data, size_t size,
                              char suffix[kBackupSuffixSize], char* reason, size_t reasonSize)
{
    for (int32_t i = 0; i < kMaxBackups; ++i) {
        if (i == 0) {
            std::snprintf(suffix, kBackupSuffixSize, ".bak");
        } else {
            std::snprintf(suffix, kBackupSuffixSize, ".bak.%d", i);
        }
        bool taken = false;
        if (CreateFileBeside(replacement, suffix, data, size, &taken, reason, reasonSize) == 0) {
            return BackupKept;
        }
        if (!taken) return BackupFailed;
    }
    return BackupNamesTaken;
}

void RemoveStaleTemporaries(const FileReplacement* replacement)
{
    char prefix[NAME_MAX + 16];
    int prefixLength =
        std::snprintf(prefix, sizeof prefix, "%s%s", replacement->name, kTemporaryInfix);
    if (prefixLength < 0 || static_cast<size_t>(prefixLength) >= sizeof prefix) return;
    int fd = openat(replacement->folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix, static_cast<size_t>(prefixLength)) != 0 ||
            std::strlen(entry->d_name) != static_cast<size_t>(prefixLength) + kRandomLength ||
            std::strcmp(entry->d_name, replacement->temporary) == 0) {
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
    if (fstatat(replacement->folder, replacement->name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(info.st_mode)) {
        std::snprintf(reason, reasonSize, "it is %s, not a regular file", FileKindOf(info.st_mode));
        AbandonFileReplacement(replacement);
        return 1;
    }
    if (renameat(replacement->folder, replacement->temporary, replacement->folder,
                 replacement->name) != 0) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        AbandonFileReplacement(replacement);
        return 1;
    }
    if (replacement->durable) {
        SyncFolder(replacement->folder);
    }
    replacement->temporary[0] = '\0';
    close(replacement->folder);
    replacement->folder = -1;
    return 0;
}

void AbandonFileReplacement(FileReplacement* replacement)
{
    if (replacement->fd >= 0) {
        close(replacement->fd);
        replacement->fd = -1;
    }
    if (replacement->folder >= 0) {
        if (replacement->temporary[0] != '\0') {
            unlinkat(replacement->folder, replacement->temporary, 0);
            replacement->temporary[0] = '\0';
        }
        close(replacement->folder);
        replacement->folder = -1;
    }
}
