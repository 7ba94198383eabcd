// The per-user settings store on Linux: the registry key kept as a .reg file at
// $XDG_CONFIG_HOME/Quelmark/Glimmerwing.reg ($HOME/.config when that is unset or not
// absolute). Reads never fail loudly: anything amiss gives the defaults. A write
// replaces the file atomically (temporary file, flush, rename) so that an interrupted
// save leaves the previous file whole; a file that cannot be parsed is kept beside the
// new one as Glimmerwing.reg.bak; a save that cannot be done says so on stderr.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform.h"
#include "settings/reg_file.h"

struct PlatformStoreKey {
    bool writable;
    bool keepBackup;     // the old file could not be parsed: keep it as .bak
    bool editFailed;     // out of memory while editing: nothing is written
    RegBuffer text;      // the file's text, edited in place by each write
    RegBuffer original;  // the unparsable old file, for the backup
    char path[PATH_MAX];
};

namespace {

const char kKeyPath[] = "HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing";
const char kFolder[] = "Quelmark";
const char kFileName[] = "Glimmerwing.reg";
// Larger files are not settings files: they are neither read nor replaced.
constexpr size_t kMaxFileSize = 1u << 20;
constexpr time_t kStaleTemporarySeconds = 3600;

enum ReadResult { ReadOk, ReadMissing, ReadFailed, ReadTooLarge };

void ReportSaveFailure(const char* path, const char* reason)
{
    std::fprintf(stderr, "%s: settings not saved to %s: %s\n", program_invocation_short_name,
                 path, reason);
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The folder holding the vendor folder: $XDG_CONFIG_HOME, or $HOME/.config.
bool ConfigHome(char* out, size_t size)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    int written;
    if (IsAbsolute(xdg)) {
        written = std::snprintf(out, size, "%s", xdg);
    } else {
        const char* home = std::getenv("HOME");
        if (!IsAbsolute(home)) {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (!IsAbsolute(home)) {
            return false;
        }
        written = std::snprintf(out, size, "%s/.config", home);
    }
    return written > 0 && static_cast<size_t>(written) < size;
}

bool StorePath(char* out, size_t size)
{
    char home[PATH_MAX];
    if (!ConfigHome(home, sizeof home)) {
        return false;
    }
    int written = std::snprintf(out, size, "%s/%s/%s", home, kFolder, kFileName);
    return written > 0 && static_cast<size_t>(written) < size;
}

ReadResult ReadWholeFile(const char* path, RegBuffer* out, int* error)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return errno == ENOENT ? ReadMissing : ReadFailed;
    }
    ReadResult result = ReadOk;
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            result = ReadFailed;
            break;
        }
        if (got == 0) break;
        if (out->size + static_cast<size_t>(got) > kMaxFileSize) {
            result = ReadTooLarge;
            break;
        }
        if (RegBufferAppend(out, chunk, static_cast<size_t>(got)) != 0) {
            *error = ENOMEM;
            result = ReadFailed;
            break;
        }
    }
    close(fd);
    if (result != ReadOk) {
        RegBufferFree(out);
    }
    return result;
}

// Creates the folders above the file, as mkdir -p does (new ones private to the user).
int MakeParentFolders(const char* path)
{
    char folder[PATH_MAX];
    std::snprintf(folder, sizeof folder, "%s", path);
    char* slash = std::strrchr(folder, '/');
    if (slash == nullptr || slash == folder) {
        return 0;
    }
    *slash = '\0';
    for (char* p = folder + 1;; ++p) {
        if (*p != '/' && *p != '\0') continue;
        char saved = *p;
        *p = '\0';
        if (mkdir(folder, 0700) != 0 && errno != EEXIST) {
            return errno;
        }
        *p = saved;
        if (saved == '\0') break;
    }
    struct stat info;
    if (stat(folder, &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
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

// Replaces `path` with `data` so that readers see the old file or the new one, never
// a part: a temporary file beside it, flushed to disk, then renamed over it.
// Returns 0 or the errno of the step that failed.
int ReplaceFileAtomically(const char* path, const RegBuffer* data)
{
    char temp[PATH_MAX + 16];
    std::snprintf(temp, sizeof temp, "%s.tmp-XXXXXX", path);
    int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (fchmod(fd, 0600) != 0 || !WriteAll(fd, data->data, data->size) || fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(temp, path) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temp);
        return error;
    }
    // Make the rename itself durable.
    char folder[PATH_MAX];
    std::snprintf(folder, sizeof folder, "%s", path);
    char* slash = std::strrchr(folder, '/');
    if (slash != nullptr) {
        *slash = '\0';
        int dir = open(folder[0] ? folder : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return 0;
}

PlatformStoreKey* NewKey(bool writable)
{
    PlatformStoreKey* key = static_cast<PlatformStoreKey*>(std::calloc(1, sizeof(PlatformStoreKey)));
    if (key != nullptr) {
        key->writable = writable;
    }
    return key;
}

void FreeKey(PlatformStoreKey* key)
{
    RegBufferFree(&key->text);
    RegBufferFree(&key->original);
    std::free(key);
}

// The file that is really written: a symbolic link's target, so that a link into a
// dotfiles folder stays a link.
void ResolveLink(char* path, size_t size)
{
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) {
        return;
    }
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr && std::strlen(resolved) < size) {
        std::snprintf(path, size, "%s", resolved);
    }
}

// Removes temporary files that a save killed half-way left beside the file. Only old
// ones: a younger one may belong to a save still running in another process.
void RemoveStaleTemporaries(const char* path)
{
    char folder[PATH_MAX];
    std::snprintf(folder, sizeof folder, "%s", path);
    char* slash = std::strrchr(folder, '/');
    if (slash == nullptr) return;
    *slash = '\0';
    char prefix[PATH_MAX];
    int prefixLength = std::snprintf(prefix, sizeof prefix, "%s.tmp-", slash + 1);
    DIR* dir = opendir(folder[0] ? folder : "/");
    if (dir == nullptr) return;
    time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix, static_cast<size_t>(prefixLength)) != 0 ||
            std::strlen(entry->d_name) != static_cast<size_t>(prefixLength) + 6) {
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

}  // namespace

int32_t PlatformStoreOpenForRead(PlatformStoreKey** key)
{
    PlatformStoreKey* opened = NewKey(false);
    if (opened == nullptr) {
        return 1;
    }
    int error = 0;
    if (!StorePath(opened->path, sizeof opened->path) ||
        ReadWholeFile(opened->path, &opened->text, &error) != ReadOk ||
        !RegIsParsable(opened->text.data, opened->text.size) ||
        !RegHasKey(opened->text.data, opened->text.size, kKeyPath)) {
        FreeKey(opened);
        return 1;
    }
    *key = opened;
    return 0;
}

int32_t PlatformStoreQueryDword(PlatformStoreKey* key, const char* name, uint32_t* value)
{
    RegValueData data{};
    if (RegFindValue(key->text.data, key->text.size, kKeyPath, name, &data) != RegValueFound ||
        data.size > 4) {
        return 1;
    }
    for (size_t i = 0; i < data.size; ++i) {
        uint32_t shift = static_cast<uint32_t>(8 * i);
        *value = (*value & ~(0xffu << shift)) | (static_cast<uint32_t>(data.head[i]) << shift);
    }
    return 0;
}

int32_t PlatformStoreOpenForWrite(PlatformStoreKey** key)
{
    PlatformStoreKey* opened = NewKey(true);
    if (opened == nullptr) {
        ReportSaveFailure(kFileName, std::strerror(ENOMEM));
        return 1;
    }
    if (!StorePath(opened->path, sizeof opened->path)) {
        ReportSaveFailure(kFileName, "no home folder (set HOME or XDG_CONFIG_HOME)");
        FreeKey(opened);
        return 1;
    }
    int error = MakeParentFolders(opened->path);
    if (error != 0) {
        ReportSaveFailure(opened->path, std::strerror(error));
        FreeKey(opened);
        return 1;
    }
    ResolveLink(opened->path, sizeof opened->path);
    ReadResult read = ReadWholeFile(opened->path, &opened->text, &error);
    if (read == ReadFailed || read == ReadTooLarge) {
        // Its lines cannot be kept, so the file is not replaced.
        ReportSaveFailure(opened->path, read == ReadTooLarge ? "the file is larger than 1 MiB"
                                                             : std::strerror(error));
        FreeKey(opened);
        return 1;
    }
    if (read == ReadOk && !RegIsParsable(opened->text.data, opened->text.size)) {
        if (!RegIsBlank(opened->text.data, opened->text.size)) {
            opened->keepBackup = true;
            opened->original = opened->text;
        } else {
            RegBufferFree(&opened->text);
        }
        opened->text = RegBuffer{};
    }
    *key = opened;
    return 0;
}

int32_t PlatformStoreSetDword(PlatformStoreKey* key, const char* name, uint32_t value)
{
    if (!key->writable) {
        return 1;
    }
    RegBuffer edited{};
    if (RegSetDword(key->text.data, key->text.size, kKeyPath, name, value, &edited) != 0) {
        RegBufferFree(&edited);
        key->editFailed = true;
        return 1;
    }
    RegBufferFree(&key->text);
    key->text = edited;
    return 0;
}

void PlatformStoreClose(PlatformStoreKey* key)
{
    if (key == nullptr) {
        return;
    }
    if (key->editFailed) {
        ReportSaveFailure(key->path, std::strerror(ENOMEM));
    } else if (key->writable && key->text.size > 0) {
        int error = 0;
        if (key->keepBackup) {
            char backup[PATH_MAX + 8];
            std::snprintf(backup, sizeof backup, "%s.bak", key->path);
            error = ReplaceFileAtomically(backup, &key->original);
            if (error != 0) {
                char reason[PATH_MAX + 128];
                std::snprintf(reason, sizeof reason, "the unparsable old file cannot be kept as %s: %s",
                              backup, std::strerror(error));
                ReportSaveFailure(key->path, reason);
            }
        }
        if (error == 0) {
            error = ReplaceFileAtomically(key->path, &key->text);
            if (error != 0) {
                ReportSaveFailure(key->path, std::strerror(error));
            } else {
                RemoveStaleTemporaries(key->path);
            }
        }
    }
    FreeKey(key);
}
