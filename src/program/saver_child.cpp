// Finding, starting and judging the launcher's saver child.
#include "program/saver_child.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "host/posix/quoted_argument.h"

// Finds the program to run, spawns it with "-s" and puts a bad end into words. The path that
// FindSaverProgram writes can go straight to StartSaverChild, and the pid from there goes to
// DescribeSaverEnd with the wait status that the caller has collected. Nothing here waits for the
// child or keeps state between calls.
extern char** environ;

namespace {

const char kSaverName[] = "glimmerwing";

// A failed access leaves its reason in errno, which FindSaverProgram reads right after.
bool Runnable(const char* path) { return access(path, X_OK) == 0; }

// folder + "/" + name into path; false when it does not fit.
bool JoinPath(const char* folder, size_t folderLength, char* path)
{
    int written = std::snprintf(path, kSaverPathSize, "%.*s/%s", static_cast<int>(folderLength),
                                folder, kSaverName);
    // snprintf returns the length it wanted, so 4096 or more means that the path was cut; 4095
    // characters still fit.
    return written > 0 && static_cast<size_t>(written) < kSaverPathSize;
}

bool FindBesideLauncher(char* path)
{
    char self[kSaverPathSize];
    // readlink adds no terminator, so one byte is kept free for it.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return false;
    self[length] = '\0';
    const char* slash = std::strrchr(self, '/');  // /proc/self/exe is always absolute
    if (slash == nullptr) return false;
    return JoinPath(self, static_cast<size_t>(slash - self), path) && Runnable(path);
}

// Tries the entries in order, writing each candidate over the last, so path holds nothing useful
// after false. "/a::/b" tries /a, the current folder, then /b; an entry too long to join is passed
// over.
bool FindOnPath(char* path)
{
    const char* search = std::getenv("PATH");
    if (search == nullptr) return false;
    while (true) {
        size_t length = std::strcspn(search, ":");
        // An empty entry is the current folder, as for execvp.
        bool joined = length == 0 ? JoinPath(".", 1, path) : JoinPath(search, length, path);
        if (joined && Runnable(path)) return true;
        if (search[length] == '\0') return false;
        search += length + 1;
    }
}

}  // namespace

int32_t FindSaverProgram(const char* given, char* path, char* error, size_t errorSize)
{
    // A given program that cannot run is an error at once, with no fallback to the search.
    if (given != nullptr) {
        int problem = 0;
        if (std::strlen(given) >= kSaverPathSize) {
            problem = ENAMETOOLONG;
        } else if (!Runnable(given)) {
            problem = errno;
        }
        if (problem != 0) {
            std::snprintf(error, errorSize, "cannot run the saver \"%s\": %s",
                          QuoteArgument(given).text, std::strerror(problem));
            return 1;
        }
        std::snprintf(path, kSaverPathSize, "%s", given);
        return 0;
    }
    if (FindBesideLauncher(path) || FindOnPath(path)) return 0;
    std::snprintf(error, errorSize,
                  "no %s to run: none beside this program, none on PATH (or give -saver PATH)",
                  kSaverName);
    return 1;
}

int32_t StartSaverChild(const char* path, pid_t* pid)
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return ENOMEM;
    sigset_t none;
    sigemptyset(&none);
    sigset_t handled;
    sigemptyset(&handled);
    // Ignored signals stay ignored across exec, and blocked ones stay blocked, so the child needs
    // both this set and the empty mask.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGALRM, SIGCHLD, SIGPIPE}) {
        sigaddset(&handled, signal);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &handled);
    // Without these flags posix_spawn would disregard the mask and the set.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(path), const_cast<char*>("-s"), nullptr};
    // The error comes back as the result, not through errno.
    int result = posix_spawn(pid, path, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return result;
}

bool DescribeSaverEnd(pid_t pid, int waitStatus, char* line, size_t lineSize)
{
    if (WIFEXITED(waitStatus)) {
        int status = WEXITSTATUS(waitStatus);
        // The line is left untouched here, so it may be read only after true.
        if (status == 0) return false;
        std::snprintf(line, lineSize, "the saver (pid %d) ended with status %d",
                      static_cast<int>(pid), status);
        return true;
    }
    if (WIFSIGNALED(waitStatus)) {
        int signal = WTERMSIG(waitStatus);
        const char* name = strsignal(signal);
        std::snprintf(line, lineSize, "the saver (pid %d) ended by signal %d (%s)%s",
                      static_cast<int>(pid), signal, name != nullptr ? name : "unknown",
                      WCOREDUMP(waitStatus) ? ", core dumped" : "");
        return true;
    }
    // Reached for a status that is neither an exit nor a death by signal, such as a stop; it is
    // printed raw.
    std::snprintf(line, lineSize, "the saver (pid %d) ended with wait status 0x%x",
                  static_cast<int>(pid), static_cast<unsigned>(waitStatus));
    return true;
}
