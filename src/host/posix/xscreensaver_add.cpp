// -xscreensaver-add: the command the entry runs (glimmerwing by name when that finds
// this very program, else its absolute path), ~/.xscreensaver read and looked at (a file
// listing Glimmerwing already is left alone, even a read-only one), then replaced with
// the entry inserted, the old file kept beside it; or the same read and look alone, for
// glimmerwing-idle. No lock file is made beside it: the settings program, the file's
// other writer, takes none, and two runs at once write the same file.
#include "host/posix/xscreensaver_add.h"

#include <sys/stat.h>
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
#include "host/posix/xscreensaver_list.h"

namespace {

const char kFileName[] = ".xscreensaver";
const char kProgramName[] = "glimmerwing";
// Where Debian's daemon looks for hacks before $PATH.
const char kDaemonHackFolder[] = "/usr/libexec/xscreensaver";
// A larger file is no XScreenSaver settings file (the settings program writes about 10 KiB).
constexpr size_t kMaxFileSize = 1u << 20;
constexpr size_t kReasonSize = 256;

struct ListFile {
    char* data;
    size_t size;
    uint32_t mode;
};

enum ReadResult { ReadOk, ReadMissing, ReadFailed };

ReadResult ReadListFile(const char* path, ListFile* file, char* reason, size_t reasonSize)
{
    *file = ListFile{};
    FileCheck check = FileRegular;
    int fd = OpenRegularFileForReading(path, &check, reason, reasonSize);
    if (fd < 0) return check == FileMissing ? ReadMissing : ReadFailed;
    struct stat info;
    size_t capacity = 0;
    ReadResult result = ReadOk;
    if (fstat(fd, &info) == 0) {
        file->mode = static_cast<uint32_t>(info.st_mode & 07777);
    } else {
        std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
        result = ReadFailed;
    }
    while (result == ReadOk) {
        if (file->size == capacity) {
            capacity = capacity == 0 ? 16384 : capacity * 2;
            char* grown = static_cast<char*>(std::realloc(file->data, capacity));
            if (grown == nullptr) {
                std::snprintf(reason, reasonSize, "%s", std::strerror(ENOMEM));
                result = ReadFailed;
                break;
            }
            file->data = grown;
        }
        const ssize_t got = read(fd, file->data + file->size, capacity - file->size);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            std::snprintf(reason, reasonSize, "%s", std::strerror(errno));
            result = ReadFailed;
            break;
        }
        file->size += static_cast<size_t>(got);
        if (file->size > kMaxFileSize) {
            std::snprintf(reason, reasonSize, "it is larger than 1 MiB");
            result = ReadFailed;
        }
    }
    close(fd);
    if (result != ReadOk) {
        std::free(file->data);
        *file = ListFile{};
    }
    return result;
}

bool SameFile(const char* path, const struct stat& self)
{
    struct stat info;
    return stat(path, &info) == 0 && info.st_dev == self.st_dev && info.st_ino == self.st_ino;
}

bool IsProgram(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

// Whether the daemon, looking for glimmerwing in its hack folder and then along $PATH
// (absolute entries only: the daemon runs elsewhere), finds this very program first.
bool FoundByName(const struct stat& self)
{
    char candidate[PATH_MAX];
    std::snprintf(candidate, sizeof candidate, "%s/%s", kDaemonHackFolder, kProgramName);
    if (IsProgram(candidate)) return SameFile(candidate, self);
    const char* path = std::getenv("PATH");
    for (const char* at = path != nullptr ? path : ""; *at != '\0';) {
        const size_t length = std::strcspn(at, ":");
        const int written = std::snprintf(candidate, sizeof candidate, "%.*s/%s",
                                          static_cast<int>(length), at, kProgramName);
        if (at[0] == '/' && written > 0 && static_cast<size_t>(written) < sizeof candidate &&
            IsProgram(candidate)) {
            return SameFile(candidate, self);
        }
        at += length;
        if (*at == ':') ++at;
    }
    return false;
}

// A path the entry can hold as one word of a shell command, as it is.
bool IsPlainPath(const char* path)
{
    for (const char* c = path; *c != '\0'; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                           (*c >= '0' && *c <= '9') || std::strchr("/._+-", *c) != nullptr;
        if (!plain) return false;
    }
    return true;
}

// The command of the entry: glimmerwing when the daemon finds this program by that
// name, else the program's absolute path. Returns 0, or 1 after the line on stderr.
int32_t ChooseCommand(char* command, size_t size)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) self[length] = '\0';
    struct stat info;
    if (length <= 0 || stat(self, &info) != 0) {
        LogLine("cannot find this program's own file (/proc/self/exe)");
        return 1;
    }
    if (FoundByName(info)) {
        std::snprintf(command, size, "%s", kProgramName);
        return 0;
    }
    char shown[PATH_MAX];
    CleanArgumentInto(self, shown, sizeof shown);
    if (!IsPlainPath(self) || static_cast<size_t>(length) >= size) {
        LogLine(
            "%s cannot go into XScreenSaver's list as it is (a blank, a quote or another "
            "special character in its path): install it, or add the line that "
            "glimmerwing(6) gives by hand",
            shown);
        return 1;
    }
    std::snprintf(command, size, "%s", self);
    return 0;
}

enum Look { LookEdit, LookDone, LookFailed };

// Reads the file and plans the edit: LookEdit with *file and *insertion, or LookDone
// (listed already: said on stdout) or LookFailed (said on stderr), *file then empty.
Look ReadAndPlan(const char* path, const char* shown, const char* command, ListFile* file,
                 ProgramsInsertion* insertion)
{
    char reason[kReasonSize];
    switch (ReadListFile(path, file, reason, sizeof reason)) {
    case ReadMissing:
        LogLine(
            "there is no %s yet: XScreenSaver has not saved its settings; change one "
            "setting in xscreensaver-settings, then run glimmerwing -xscreensaver-add again",
            shown);
        return LookFailed;
    case ReadFailed:
        LogLine("%s not changed: %s", shown, reason);
        return LookFailed;
    case ReadOk:
        break;
    }
    const char* why = "";
    const ProgramsListing listing =
        PlanGlimmerwingEntry(file->data, file->size, command, insertion, &why);
    if (listing != ProgramsEntryPlanned) {
        std::free(file->data);
        *file = ListFile{};
    }
    switch (listing) {
    case ProgramsEntryPlanned:
        return LookEdit;
    case ProgramsAlreadyListed:
        std::printf("%s: Glimmerwing is in the programs: list of %s already; nothing changed\n",
                    program_invocation_short_name, shown);
        std::fflush(stdout);
        return LookDone;
    case ProgramsNotFound:
        LogLine(
            "%s not changed: it has no programs: list (glimmerwing(6) gives the line to add "
            "by hand)",
            shown);
        return LookFailed;
    case ProgramsUnreadable:
        LogLine("%s not changed: %s", shown, why);
        return LookFailed;
    }
    return LookFailed;
}

// Writes the file with the insertion over the old one, after keeping the old one beside
// it. Returns 0, or 1 after the line on stderr.
int32_t ReplaceList(const char* path, const char* shown, const ListFile& file,
                    const ProgramsInsertion& insertion)
{
    char reason[kReasonSize];
    FileReplacement replacement;
    if (BeginFileReplacement(path, file.mode, true, &replacement, reason, sizeof reason) != 0) {
        LogLine("%s not changed: %s", shown, reason);
        return 1;
    }
    char suffix[kBackupSuffixSize];
    char target[PATH_MAX];
    CleanArgumentInto(replacement.target, target, sizeof target);
    switch (KeepBackupBeside(&replacement, file.data, file.size, suffix, reason, sizeof reason)) {
    case BackupKept:
        break;
    case BackupNamesTaken:
        AbandonFileReplacement(&replacement);
        LogLine("%s not changed: %d backups are kept beside it already (%s.bak and on)", shown,
                kMaxBackups, target);
        return 1;
    case BackupFailed:
        AbandonFileReplacement(&replacement);
        LogLine("%s not changed: the file as it was cannot be kept as %s%s: %s", shown, target,
                suffix, reason);
        return 1;
    }
    WriteFileReplacement(&replacement, file.data, insertion.offset);
    WriteFileReplacement(&replacement, insertion.text, insertion.size);
    WriteFileReplacement(&replacement, file.data + insertion.offset, file.size - insertion.offset);
    RemoveStaleTemporaries(&replacement);
    if (FinishFileReplacement(&replacement, reason, sizeof reason) != 0) {
        LogLine("%s not changed: %s", shown, reason);
        return 1;
    }
    std::printf(
        "%s: added Glimmerwing to the programs: list of %s (the file as it was is kept "
        "as %s%s); XScreenSaver reads it again by itself\n",
        program_invocation_short_name, shown, target, suffix);
    std::fflush(stdout);
    return 0;
}

// The file's path from the home folder. Returns 0, or 1 with what is wrong in *error.
int32_t ListFilePath(char* path, size_t size, const char** error)
{
    const char* home = HomeFolder();
    const int written = home == nullptr ? -1 : std::snprintf(path, size, "%s/%s", home, kFileName);
    if (written < 0 || static_cast<size_t>(written) >= size) {
        *error = home == nullptr ? "no home folder (set HOME)" : "the path is too long (HOME)";
        return 1;
    }
    return 0;
}

}  // namespace

int32_t AddToXScreenSaverList()
{
    char path[PATH_MAX];
    const char* error = "";
    if (ListFilePath(path, sizeof path, &error) != 0) {
        LogLine("%s", error);
        return 1;
    }
    char shown[PATH_MAX];
    CleanArgumentInto(path, shown, sizeof shown);
    char command[PATH_MAX];
    if (ChooseCommand(command, sizeof command) != 0) return 1;

    ListFile file{};
    ProgramsInsertion insertion;
    const Look look = ReadAndPlan(path, shown, command, &file, &insertion);
    if (look != LookEdit) return look == LookDone ? 0 : 1;
    const int32_t status = ReplaceList(path, shown, file, insertion);
    std::free(file.data);
    return status;
}

void LookForGlimmerwingInXScreenSaverList(XScreenSaverListLook* look)
{
    look->reason[0] = '\0';
    char path[PATH_MAX];
    const char* error = "";
    if (ListFilePath(path, sizeof path, &error) != 0) {
        std::snprintf(look->path, sizeof look->path, "~/%s", kFileName);
        std::snprintf(look->reason, sizeof look->reason, "%s", error);
        look->listing = XScreenSaverFileUnreadable;
        return;
    }
    CleanArgumentInto(path, look->path, sizeof look->path);
    ListFile file{};
    switch (ReadListFile(path, &file, look->reason, sizeof look->reason)) {
    case ReadMissing:
        look->listing = XScreenSaverFileMissing;
        return;
    case ReadFailed:
        look->listing = XScreenSaverFileUnreadable;
        return;
    case ReadOk:
        break;
    }
    ProgramsInsertion insertion;  // any command will do: the plan is only looked at
    const char* why = "";
    switch (PlanGlimmerwingEntry(file.data, file.size, kProgramName, &insertion, &why)) {
    case ProgramsAlreadyListed:
        look->listing = XScreenSaverListsGlimmerwing;
        break;
    case ProgramsEntryPlanned:
    case ProgramsNotFound:
        look->listing = XScreenSaverLacksGlimmerwing;
        break;
    case ProgramsUnreadable:
        look->listing = XScreenSaverFileUnreadable;
        std::snprintf(look->reason, sizeof look->reason, "%s", why);
        break;
    }
    std::free(file.data);
}
