// Opening a regular file for reading (safe_files.h): the path is walked to its folder,
// and the file opened there without following a link and without blocking, then
// checked with fstat. A file another process's save renamed into place meanwhile is as
// good as the one the walk saw; a link or a non-file put there sends the walk round
// again, a few times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/posix/safe_files.h"
#include "host/posix/safe_path_walk.h"

namespace {

// How often a file changed under an open is looked up again before it counts as
// unusable: a save renames in microseconds, so a second look nearly always succeeds.
constexpr int kOpenAttempts = 8;

}  // namespace

int OpenRegularFileForReading(const char* path, FileCheck* check, char* reason, size_t reasonSize)
{
    for (int attempt = 1;; ++attempt) {
        PathWalk walk;
        *check = WalkToFile(path, &walk, reason, reasonSize);
        if (*check != FileRegular) {
            EndPathWalk(&walk);
            return -1;
        }
        int fd = openat(walk.folder, walk.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        int error = errno;
        EndPathWalk(&walk);
        struct stat info;
        if (fd >= 0) {
            if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
            close(fd);
            error = ESTALE;
        }
        const bool changed = error == ESTALE || error == ELOOP || error == ENOENT;
        if (changed && attempt < kOpenAttempts) continue;
        *check = error == ENOENT ? FileMissing : FileRefused;
        std::snprintf(reason, reasonSize, "%s",
                      changed ? "it changed while it was being opened" : std::strerror(error));
        return -1;
    }
}
