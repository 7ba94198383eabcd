// The per-user settings store on Linux: the registry key kept as a .reg file at
// $XDG_CONFIG_HOME/Quelmark/Glimmerwing.reg ($HOME/.config when that is unset or not
// absolute). Reads never fail loudly and never block: anything amiss, a FIFO or a
// device in the file's place included, gives the defaults. The file may be UTF-8 or, as
// regedit exports, UTF-16LE, with any line ends; a save writes it back in the same form.
// A write keeps the safe-file rules (safe_files.h): only a regular file is replaced
// (atomically, mode 0600 when it is this user's, flushed to disk), so that an
// interrupted save leaves the previous file whole; saves of two processes take turns on
// the file's lock; a file that cannot be parsed is kept beside the new one as
// Glimmerwing.reg.bak (or .bak.1 and on, when earlier ones are there: a backup is never
// replaced); a save that cannot be done (a file larger than is read back included) says
// so in one line on stderr, keeps why for the dialog (settings_store.h) and changes
// nothing.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/posix/home_folder.h"
#include "host/posix/log_line.h"
#include "host/posix/quoted_argument.h"
#include "host/posix/safe_files.h"
#include "host/posix/settings_store.h"
#include "platform.h"
#include "settings/reg_file.h"
#include "settings/reg_text_encoding.h"
#include "settings/settings.h"

struct PlatformStoreKey {
    bool writable;
    bool keepBackup;     // the old file could not be parsed: keep it as .bak
    bool editFailed;     // out of memory while editing: nothing is written
    RegBuffer text;      // the file's text, edited in place by each write
    RegFileForm form;    // how the text is written back: the file's own encoding and line ends
    RegBuffer original;  // the unparsable old file, for the backup
    FileLock lock;       // held from the read of a save to its write
    char path[PATH_MAX];
};

namespace {

constexpr const char* kKeyPath = kSettingsKeyPath;
const char kFolder[] = "Quelmark";
const char kFileName[] = "Glimmerwing.reg";
// Larger files are not settings files: they are neither read nor replaced, nor written.
constexpr size_t kMaxFileSize = 1u << 20;
constexpr size_t kMaxFileMiB = kMaxFileSize >> 20;
constexpr size_t kReasonSize = 256;
constexpr uint32_t kFileMode = 0600;
constexpr uint32_t kFolderMode = 0700;

enum ReadResult { ReadOk, ReadMissing, ReadFailed, ReadTooLarge };
enum PathResult { PathOk, PathNoHome, PathTooLong };

// The last save's failure; the dialog shows it.
SettingsSaveFailure gLastFailure;

// The path comes from XDG_CONFIG_HOME or HOME, so it is cleaned of control bytes.
void ReportSaveFailure(const char* path, const char* reason)
{
    CleanArgumentInto(path, gLastFailure.path, sizeof gLastFailure.path);
    CleanArgumentInto(reason, gLastFailure.reason, sizeof gLastFailure.reason);
    LogLine("settings not saved to %s: %s", gLastFailure.path, gLastFailure.reason);
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The folder holding the vendor folder: $XDG_CONFIG_HOME, or $HOME/.config.
PathResult ConfigHome(char* out, size_t size)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    int written;
    if (IsAbsolute(xdg)) {
        written = std::snprintf(out, size, "%s", xdg);
    } else {
        const char* home = HomeFolder();
        if (home == nullptr) {
            return PathNoHome;
        }
        written = std::snprintf(out, size, "%s/.config", home);
    }
    return written > 0 && static_cast<size_t>(written) < size ? PathOk : PathTooLong;
}

PathResult StorePath(char* out, size_t size)
{
    char home[PATH_MAX];
    PathResult result = ConfigHome(home, sizeof home);
    if (result != PathOk) {
        return result;
    }
    int written = std::snprintf(out, size, "%s/%s/%s", home, kFolder, kFileName);
    return written > 0 && static_cast<size_t>(written) < size ? PathOk : PathTooLong;
}

// Reads the whole store when it is a regular file; anything else (a FIFO, a device, a
// link to one) is refused at once, with the reason, instead of being opened or waited on.
ReadResult ReadWholeFile(const char* path, RegBuffer* out, char* reason, size_t reasonSize)
{
    FileCheck check = FileRegular;
    int fd = OpenRegularFileForReading(path, &check, reason, reasonSize);
    if (fd < 0) {
        return check == FileMissing ? ReadMissing : ReadFailed;
    }
    ReadResult result = ReadOk;
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
            result = ReadFailed;
            break;
        }
        if (got == 0) break;
        if (out->size + static_cast<size_t>(got) > kMaxFileSize) {
            std::snprintf(reason, reasonSize, "the file is larger than %zu MiB", kMaxFileMiB);
            result = ReadTooLarge;
            break;
        }
        if (RegBufferAppend(out, chunk, static_cast<size_t>(got)) != 0) {
            std::snprintf(reason, reasonSize, "%s", std::strerror(ENOMEM));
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

// Reads the store and turns it into text, noting the form it came in; *bytes keeps the
// file as it is.
ReadResult ReadStoreText(const char* path, RegBuffer* bytes, RegBuffer* text, RegFileForm* form,
                         char* reason, size_t reasonSize)
{
    ReadResult result = ReadWholeFile(path, bytes, reason, reasonSize);
    if (result == ReadOk && RegDecodeFile(bytes->data, bytes->size, form, text) != 0) {
        std::snprintf(reason, reasonSize, "%s", std::strerror(ENOMEM));
        RegBufferFree(bytes);
        result = ReadFailed;
    }
    return result;
}

PlatformStoreKey* NewKey(bool writable)
{
    PlatformStoreKey* key =
        static_cast<PlatformStoreKey*>(std::calloc(1, sizeof(PlatformStoreKey)));
    if (key != nullptr) {
        key->writable = writable;
        key->lock.fd = -1;
    }
    return key;
}

void FreeKey(PlatformStoreKey* key)
{
    UnlockFile(&key->lock);
    RegBufferFree(&key->text);
    RegBufferFree(&key->original);
    std::free(key);
}

}  // namespace

int32_t PlatformStoreOpenForRead(PlatformStoreKey** key)
{
    PlatformStoreKey* opened = NewKey(false);
    if (opened == nullptr) {
        return 1;
    }
    char reason[kReasonSize];
    RegBuffer bytes{};
    bool read = StorePath(opened->path, sizeof opened->path) == PathOk &&
                ReadStoreText(opened->path, &bytes, &opened->text, &opened->form, reason,
                              sizeof reason) == ReadOk;
    RegBufferFree(&bytes);
    if (!read || !RegIsParsable(opened->text.data, opened->text.size) ||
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

const SettingsSaveFailure* LastSettingsSaveFailure() { return &gLastFailure; }

int32_t PlatformStoreOpenForWrite(PlatformStoreKey** key)
{
    gLastFailure = SettingsSaveFailure{};  // a save begins
    PlatformStoreKey* opened = NewKey(true);
    if (opened == nullptr) {
        ReportSaveFailure(kFileName, std::strerror(ENOMEM));
        return 1;
    }
    PathResult path = StorePath(opened->path, sizeof opened->path);
    if (path != PathOk) {
        const char* reason = "no home folder (set HOME or XDG_CONFIG_HOME)";
        if (path == PathTooLong) {
            reason = IsAbsolute(std::getenv("XDG_CONFIG_HOME"))
                         ? "the path is too long (XDG_CONFIG_HOME)"
                         : "the path is too long (HOME)";
        }
        ReportSaveFailure(kFileName, reason);
        FreeKey(opened);
        return 1;
    }
    // The folders are made (new ones private to the user), and what cannot be replaced
    // refused before its lock file is made beside it; then the save holds the lock
    // from this read to its write.
    char reason[kReasonSize];
    if (MakeFoldersAbove(opened->path, kFolderMode, reason, sizeof reason) != 0 ||
        CheckFileReplaceable(opened->path, reason, sizeof reason) != 0 ||
        LockFileForReplacement(opened->path, &opened->lock, reason, sizeof reason) != 0) {
        ReportSaveFailure(opened->path, reason);
        FreeKey(opened);
        return 1;
    }
    RegBuffer bytes{};
    ReadResult read =
        ReadStoreText(opened->path, &bytes, &opened->text, &opened->form, reason, sizeof reason);
    if (read == ReadFailed || read == ReadTooLarge) {
        // Its lines cannot be kept, or it is not a file to replace: it stays as it is.
        ReportSaveFailure(opened->path, reason);
        FreeKey(opened);
        return 1;
    }
    if (read == ReadOk && !RegIsParsable(opened->text.data, opened->text.size)) {
        // Started afresh in the usual form; anything but white space is kept as it was.
        if (!RegIsBlank(opened->text.data, opened->text.size)) {
            opened->keepBackup = true;
            opened->original = bytes;
            bytes = RegBuffer{};
        }
        RegBufferFree(&opened->text);
        opened->form = RegFileForm{};
    }
    RegBufferFree(&bytes);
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

// Keeps the unparsable old file beside the one replaced (as .bak, or .bak.1 and on:
// never over one set aside before). Returns 0, or 1 with the line's reason.
int32_t KeepBackup(const PlatformStoreKey* key, const FileReplacement* replacement, char* line,
                   size_t lineSize)
{
    char suffix[kBackupSuffixSize];
    char reason[kReasonSize];
    switch (KeepBackupBeside(replacement, key->original.data, key->original.size, suffix, reason,
                             sizeof reason)) {
    case BackupKept:
        return 0;
    case BackupFailed:
        std::snprintf(line, lineSize, "the unparsable old file cannot be kept as %s%s: %s",
                      replacement->target, suffix, reason);
        return 1;
    case BackupNamesTaken:
        break;
    }
    std::snprintf(line, lineSize,
                  "the file cannot be parsed, and %d earlier unparsable files are kept beside it "
                  "already (%s.bak and on)",
                  kMaxBackups, replacement->target);
    return 1;
}

// Writes the edited text over the file, after keeping an unparsable old one as .bak
// beside the file that is replaced (a link's target, when the store is a link).
// Returns 0, or 1 once the failure is reported.
int32_t SaveKeyText(const PlatformStoreKey* key)
{
    char reason[kReasonSize];
    RegBuffer bytes{};
    if (RegEncodeFile(key->text.data, key->text.size, key->form, &bytes) != 0) {
        ReportSaveFailure(key->path, std::strerror(ENOMEM));
        return 1;
    }
    if (bytes.size > kMaxFileSize) {
        std::snprintf(reason, sizeof reason,
                      "the file would be larger than %zu MiB, more than is read back", kMaxFileMiB);
        ReportSaveFailure(key->path, reason);
        RegBufferFree(&bytes);
        return 1;
    }
    FileReplacement replacement;
    if (BeginFileReplacement(key->path, kFileMode, true, &replacement, reason, sizeof reason) !=
        0) {
        ReportSaveFailure(key->path, reason);
        RegBufferFree(&bytes);
        return 1;
    }
    if (key->keepBackup) {
        char line[PATH_MAX + 2 * kReasonSize];
        if (KeepBackup(key, &replacement, line, sizeof line) != 0) {
            AbandonFileReplacement(&replacement);
            ReportSaveFailure(key->path, line);
            RegBufferFree(&bytes);
            return 1;
        }
    }
    WriteFileReplacement(&replacement, bytes.data, bytes.size);
    RegBufferFree(&bytes);
    RemoveStaleTemporaries(&replacement);
    if (FinishFileReplacement(&replacement, reason, sizeof reason) != 0) {
        ReportSaveFailure(key->path, reason);
        return 1;
    }
    return 0;
}

int32_t PlatformStoreClose(PlatformStoreKey* key)
{
    if (key == nullptr) {
        return 0;
    }
    int32_t failed = 0;
    if (key->editFailed) {
        ReportSaveFailure(key->path, std::strerror(ENOMEM));
        failed = 1;
    } else if (key->writable && key->text.size > 0) {
        failed = SaveKeyText(key);
    }
    FreeKey(key);
    return failed;
}
