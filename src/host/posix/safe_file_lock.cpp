// The lock that makes saves of one file take turns (safe_files.h): flock on
// "<file>.lock" in the folder the walk reaches, the lock file opened or made there
// relative to the folder's descriptor, never through a link, read-only (enough to
// lock) and without blocking.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/posix/safe_files.h"
#include "host/posix/safe_path_walk.h"

namespace {

const char kLockSuffix[] = ".lock";
constexpr int kLockPollMs = 10;

// Opens the lock file in folder, or makes it. Returns the descriptor, or -1 with the
// reason.
int OpenLockFile(int folder, const char* lockName, char* reason, size_t reasonSize)
{
    struct stat info;
    if (fstatat(folder, lockName, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        std::snprintf(reason, reasonSize, "its lock file %s is %s, not a regular file", lockName,
                      FileKindOf(info.st_mode));
        return -1;
    }
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = openat(folder, lockName, flags | O_CREAT | O_EXCL, 0644);
    bool made = fd >= 0 || errno != EEXIST;
    if (fd >= 0) {
        if (fchmod(fd, 0644) != 0) {
            // the umask's mode: other users may then not lock it, as with any file
        }
    } else if (!made) {
        fd = openat(folder, lockName, flags);
    }
    if (fd < 0) {
        if (errno == ELOOP) {
            std::snprintf(reason, reasonSize,
                          "its lock file %s is a symbolic link, not a regular file", lockName);
        } else {
            std::snprintf(reason, reasonSize, "its lock file %s cannot be %s: %s", lockName,
                          made ? "made" : "opened", std::strerror(errno));
        }
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        std::snprintf(reason, reasonSize, "its lock file %s is not a regular file", lockName);
        return -1;
    }
    return fd;
}

}  // namespace

int32_t LockFileForReplacement(const char* path, FileLock* lock, char* reason, size_t reasonSize)
{
    lock->fd = -1;
    PathWalk walk;
    if (WalkToFile(path, &walk, reason, reasonSize) == FileRefused || walk.folder < 0) {
        EndPathWalk(&walk);
        return 1;
    }
    char lockName[NAME_MAX + 1];
    const int written = std::snprintf(lockName, sizeof lockName, "%s%s", walk.name, kLockSuffix);
    int fd = -1;
    if (written < 0 || static_cast<size_t>(written) >= sizeof lockName) {
        std::snprintf(reason, reasonSize, "the path is too long");
    } else {
        fd = OpenLockFile(walk.folder, lockName, reason, reasonSize);
    }
    EndPathWalk(&walk);
    if (fd < 0) return 1;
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
