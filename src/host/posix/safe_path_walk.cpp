// The walk of a path (safe_path_walk.h): as the kernel resolves it, name by name and
// link by link, but with openat(O_PATH | O_NOFOLLOW) on the folder reached so far, so
// that each name is looked at, and each link read (its owner and text from one
// descriptor), exactly where the walk stands. ".." goes up from the folder reached, as
// the kernel's does. The path as it resolves is kept beside the descriptor to see when
// it enters /dev or /proc; from there on it is finished by its names alone, opening
// nothing, to say where it leads.
#include "host/posix/safe_path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on links in one lookup
// Devices, the processes' streams and the kernel's own files: never read or replaced.
const char* const kSystemFolders[] = {"/dev", "/proc"};
constexpr size_t kLinkNameSize = 256;  // of a link's path in a line (its end kept)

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

// Drops the last name of an absolute path ("" is the root folder).
void DropLastName(char* shown)
{
    char* slash = std::strrchr(shown, '/');
    if (slash != nullptr) *slash = '\0';
}

bool AppendName(char* shown, size_t size, const char* name, size_t length)
{
    const size_t used = std::strlen(shown);
    if (used + 1 + length >= size) return false;
    shown[used] = '/';
    std::memcpy(shown + used + 1, name, length);
    shown[used + 1 + length] = '\0';
    return true;
}

// Finishes a walk at shown by the names of rest alone; writes where it ends into final
// and returns the first system folder it enters on the way (nullptr: none).
const char* SystemFolderByNames(const char* shown, const char* rest, char* final, size_t size)
{
    std::snprintf(final, size, "%s", shown);
    const char* entered = SystemFolderOf(final);
    for (const char* at = rest;;) {
        while (*at == '/') ++at;
        if (*at == '\0') break;
        const char* end = std::strchr(at, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        if (length == 2 && at[0] == '.' && at[1] == '.') {
            DropLastName(final);
        } else if (!(length == 1 && at[0] == '.') && !AppendName(final, size, at, length)) {
            break;
        }
        if (entered == nullptr) entered = SystemFolderOf(final);
        at += length;
    }
    return entered;
}

// The line for a path that enters a system folder at shown, with rest still to go.
void RefuseSystemFolder(const char* entered, const char* shown, const char* rest, bool linked,
                        char* reason, size_t reasonSize)
{
    char final[PATH_MAX];
    SystemFolderByNames(shown, rest, final, sizeof final);
    if (const char* under = SystemFolderOf(final)) {
        std::snprintf(reason, reasonSize,
                      linked ? "it leads to a file under %s, not one to read or replace"
                             : "it is under %s, not a file to read or replace",
                      under);
    } else {
        std::snprintf(reason, reasonSize,
                      "it passes through %s on its way to %s, not a path to read or replace",
                      entered, final[0] != '\0' ? final : "/");
    }
}

// A link met on the way, checked once the walk has gone where its text leads.
struct LinkOnTheWay {
    uint32_t owner;
    uint64_t names;     // its hard link count
    size_t restLength;  // what followed it: its text is walked once no more is left
    bool pathsOwnName;  // the path's own last name, not a folder on the way
    char shown[kLinkNameSize];
};

struct Walk {
    bool makeFolders;
    mode_t folderMode;
    uid_t self;
    PathWalk* out;               // out->folder is the folder the walk is in, out->shown its path
    char pending[2 * PATH_MAX];  // what is left to walk from at
    size_t at;
    bool othersFiles;     // something on the way belongs to a user other than this one or root
    bool linked;          // a link has been followed
    bool lastNameLinked;  // the last name came from following a link
    int followed;         // links followed so far
    int waiting;          // links whose text is still being walked
    LinkOnTheWay links[kMaxLinks];
    char* reason;
    size_t reasonSize;
};

constexpr int kGoOn = -1;  // a step's result when the walk goes on; else a FileCheck

void NoteOwner(Walk* w, uid_t owner)
{
    if (owner != w->self && owner != 0) w->othersFiles = true;
}

// The link rule, once the link's target is known: among another user's files, a link is
// followed only when it has one name and is this user's or its target's owner's.
bool MayFollow(Walk* w, const LinkOnTheWay& link, const struct stat& target)
{
    NoteOwner(w, target.st_uid);
    if (!w->othersFiles) return true;
    const char* what = S_ISREG(target.st_mode)   ? "a file"
                       : S_ISDIR(target.st_mode) ? "a folder"
                                                 : FileKindOf(target.st_mode);
    const char* subject = link.pathsOwnName ? "it" : link.shown;
    if (link.names > 1) {
        std::snprintf(w->reason, w->reasonSize,
                      "%s is a symbolic link with more than one name among another user's "
                      "files: not followed",
                      subject);
        return false;
    }
    if (link.owner == w->self || link.owner == target.st_uid) return true;
    std::snprintf(w->reason, w->reasonSize,
                  "%s is another user's symbolic link (uid %u) to %s of uid %u: not followed",
                  subject, link.owner, what, static_cast<unsigned>(target.st_uid));
    return false;
}

void KeepLinkName(char* out, const char* folder, const char* name)
{
    char whole[PATH_MAX + NAME_MAX + 2];
    std::snprintf(whole, sizeof whole, "%s/%s", folder, name);
    const size_t length = std::strlen(whole);
    if (length < kLinkNameSize) {
        std::memcpy(out, whole, length + 1);
    } else {
        std::snprintf(out, kLinkNameSize, "...%s", whole + length - (kLinkNameSize - 4));
    }
}

size_t LengthPastSlashes(const char* text)
{
    while (*text == '/') ++text;
    return std::strlen(text);
}

int Refuse(Walk* w, const char* text)
{
    std::snprintf(w->reason, w->reasonSize, "%s", text);
    return FileRefused;
}

int RefuseErrno(Walk* w, int error)
{
    return Refuse(w, error == ENAMETOOLONG ? "the path is too long" : std::strerror(error));
}

int RefuseSystemFolderAt(Walk* w, const char* folder)
{
    RefuseSystemFolder(folder, w->out->shown, w->pending + w->at, w->linked, w->reason,
                       w->reasonSize);
    return FileRefused;
}

// Moves the walk into the folder next (an O_PATH descriptor it then owns).
void Enter(Walk* w, int next)
{
    if (w->out->folder >= 0) close(w->out->folder);
    w->out->folder = next;
}

// The walk's start: the root folder or the current one.
int Start(Walk* w, const char* path)
{
    // "x/" names a folder, as "x/." does.
    const size_t given = std::strlen(path);
    if (given == 0) return RefuseErrno(w, ENOENT);
    const int written = std::snprintf(w->pending, sizeof w->pending, "%s%s", path,
                                      path[given - 1] == '/' ? "." : "");
    if (written < 0 || static_cast<size_t>(written) >= sizeof w->pending) {
        return RefuseErrno(w, ENAMETOOLONG);
    }
    char* shown = w->out->shown;
    if (path[0] == '/') {
        shown[0] = '\0';
    } else if (getcwd(shown, PATH_MAX) == nullptr) {
        std::snprintf(w->reason, w->reasonSize, "the current folder has no name: %s",
                      std::strerror(errno));
        return FileRefused;
    } else if (std::strcmp(shown, "/") == 0) {
        shown[0] = '\0';
    }
    int fd = open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return RefuseErrno(w, errno);
    Enter(w, fd);
    if (const char* folder = SystemFolderOf(shown)) return RefuseSystemFolderAt(w, folder);
    struct stat info;
    if (fstat(fd, &info) != 0) return RefuseErrno(w, errno);
    NoteOwner(w, info.st_uid);
    return kGoOn;
}

// Checks the links whose text has been walked: they led to the folder the walk is in.
int CheckWalkedLinks(Walk* w, size_t remaining)
{
    while (w->waiting > 0 && remaining > 0 && remaining <= w->links[w->waiting - 1].restLength) {
        struct stat info;
        if (fstat(w->out->folder, &info) != 0) return RefuseErrno(w, errno);
        if (!MayFollow(w, w->links[w->waiting - 1], info)) return FileRefused;
        --w->waiting;
    }
    return kGoOn;
}

// Opens name in the walk's folder without following it (into *object), making it as a
// folder when it is missing on the way and folders are to be made.
int OpenName(Walk* w, const char* name, bool last, int* object)
{
    *object = openat(w->out->folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (*object >= 0 || errno != ENOENT) return *object >= 0 ? kGoOn : RefuseErrno(w, errno);
    if (last) {
        std::snprintf(w->out->name, sizeof w->out->name, "%s", name);
        if (w->lastNameLinked) return Refuse(w, "it is a symbolic link to nothing");
        return FileMissing;
    }
    // A folder that is not there holds no link: the rest goes by its names.
    char final[PATH_MAX];
    if (const char* folder =
            SystemFolderByNames(w->out->shown, w->pending + w->at, final, sizeof final)) {
        return RefuseSystemFolderAt(w, folder);
    }
    if (w->lastNameLinked) return Refuse(w, "it is a symbolic link to nothing");
    if (!w->makeFolders) {
        Enter(w, -1);
        std::snprintf(w->reason, w->reasonSize, "%s", std::strerror(ENOENT));
        return FileMissing;
    }
    if (mkdirat(w->out->folder, name, w->folderMode) != 0 && errno != EEXIST) {
        return RefuseErrno(w, errno);
    }
    *object = openat(w->out->folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    return *object >= 0 ? kGoOn : RefuseErrno(w, errno);
}

// Puts the text of the link open as object (name, in the walk's folder) before the rest
// of the path, to be walked next, and keeps the link to check once it has been.
int FollowLink(Walk* w, int object, const struct stat& info, const char* name, bool last)
{
    char text[PATH_MAX];
    const ssize_t got = readlinkat(object, "", text, sizeof text - 1);
    const int error = errno;
    close(object);
    if (got < 0) return RefuseErrno(w, error);
    if (++w->followed > kMaxLinks || got == 0) return RefuseErrno(w, ELOOP);
    text[got] = '\0';
    NoteOwner(w, info.st_uid);
    LinkOnTheWay& link = w->links[w->waiting++];
    link.owner = info.st_uid;
    link.names = info.st_nlink;
    link.restLength = LengthPastSlashes(w->pending + w->at);
    link.pathsOwnName = last && w->waiting == 1;
    KeepLinkName(link.shown, w->out->shown, name);
    w->linked = true;
    w->lastNameLinked = w->lastNameLinked || last;
    char rest[2 * PATH_MAX];
    const int written = std::snprintf(rest, sizeof rest, "%s%s", text, w->pending + w->at);
    if (written < 0 || static_cast<size_t>(written) >= sizeof w->pending) {
        return RefuseErrno(w, ENAMETOOLONG);
    }
    std::memcpy(w->pending, rest, static_cast<size_t>(written) + 1);
    w->at = 0;
    if (text[0] == '/') {
        w->out->shown[0] = '\0';
        int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return RefuseErrno(w, errno);
        Enter(w, root);
    }
    return kGoOn;
}

// One name of the path, in the walk's folder: a folder to go into, a link to follow, or
// the last name.
int TakeName(Walk* w, const char* name, bool last)
{
    if (last && w->makeFolders) {
        std::snprintf(w->out->name, sizeof w->out->name, "%s", name);
        return FileMissing;  // the last name is left alone
    }
    char* shown = w->out->shown;
    const size_t folderLength = std::strlen(shown);
    if (!AppendName(shown, PATH_MAX, name, std::strlen(name))) return RefuseErrno(w, ENAMETOOLONG);
    if (const char* folder = SystemFolderOf(shown)) return RefuseSystemFolderAt(w, folder);
    int object = -1;
    const int opened = OpenName(w, name, last, &object);
    if (opened != kGoOn) return opened;
    struct stat info;
    if (fstat(object, &info) != 0) {
        const int error = errno;
        close(object);
        return RefuseErrno(w, error);
    }
    if (S_ISLNK(info.st_mode)) {
        shown[folderLength] = '\0';
        return FollowLink(w, object, info, name, last);
    }
    if (last) {
        close(object);
        std::snprintf(w->out->name, sizeof w->out->name, "%s", name);
        w->out->info = info;
        return FileRegular;  // as far as the walk goes: Finish says what it is
    }
    if (!S_ISDIR(info.st_mode)) {
        close(object);
        return RefuseErrno(w, ENOTDIR);
    }
    NoteOwner(w, info.st_uid);
    Enter(w, object);
    return kGoOn;
}

// What the walk found at its last name, and the links that led there.
FileCheck Finish(Walk* w)
{
    PathWalk* out = w->out;
    if (out->name[0] == '\0') {
        // The path named a folder by "." or "..": that folder is the last name.
        std::memcpy(out->name, ".", 2);
        if (fstat(out->folder, &out->info) != 0) {
            return static_cast<FileCheck>(RefuseErrno(w, errno));
        }
    }
    if (out->shown[0] == '\0') std::memcpy(out->shown, "/", 2);
    if (!S_ISREG(out->info.st_mode)) {
        std::snprintf(w->reason, w->reasonSize,
                      w->lastNameLinked ? "it is a symbolic link to %s, not to a regular file"
                                        : "it is %s, not a regular file",
                      FileKindOf(out->info.st_mode));
        return FileRefused;
    }
    while (w->waiting > 0) {
        if (!MayFollow(w, w->links[--w->waiting], out->info)) return FileRefused;
    }
    return FileRegular;
}

FileCheck Run(Walk* w, const char* path)
{
    int step = Start(w, path);
    while (step == kGoOn) {
        while (w->pending[w->at] == '/') ++w->at;
        const size_t remaining = std::strlen(w->pending + w->at);
        step = CheckWalkedLinks(w, remaining);
        if (step != kGoOn || remaining == 0) break;
        const char* component = w->pending + w->at;
        size_t length = 0;
        while (component[length] != '/' && component[length] != '\0') ++length;
        w->at += length;
        const bool last = LengthPastSlashes(w->pending + w->at) == 0;
        if (length == 1 && component[0] == '.') continue;
        if (length == 2 && component[0] == '.' && component[1] == '.') {
            int up = openat(w->out->folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (up < 0) return static_cast<FileCheck>(RefuseErrno(w, errno));
            Enter(w, up);
            DropLastName(w->out->shown);
            continue;
        }
        if (length > NAME_MAX) return static_cast<FileCheck>(RefuseErrno(w, ENAMETOOLONG));
        char name[NAME_MAX + 1];
        std::memcpy(name, component, length);
        name[length] = '\0';
        step = TakeName(w, name, last);
        if (step == FileRegular) return Finish(w);
    }
    if (step != kGoOn) return static_cast<FileCheck>(step);
    return Finish(w);
}

FileCheck WalkWith(const char* path, bool makeFolders, mode_t folderMode, PathWalk* out,
                   char* reason, size_t reasonSize)
{
    out->folder = -1;
    out->name[0] = '\0';
    out->shown[0] = '\0';
    std::memset(&out->info, 0, sizeof out->info);
    Walk walk;
    Walk* w = &walk;
    w->makeFolders = makeFolders;
    w->folderMode = folderMode;
    w->self = geteuid();
    w->out = out;
    w->at = 0;
    w->othersFiles = false;
    w->linked = false;
    w->lastNameLinked = false;
    w->followed = 0;
    w->waiting = 0;
    w->reason = reason;
    w->reasonSize = reasonSize;
    return Run(w, path);
}

}  // namespace

const char* FileKindOf(mode_t mode)
{
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "something other than a file";
}

FileCheck WalkToFile(const char* path, PathWalk* walk, char* reason, size_t reasonSize)
{
    return WalkWith(path, false, 0, walk, reason, reasonSize);
}

int32_t WalkMakingFolders(const char* path, uint32_t mode, PathWalk* walk, char* reason,
                          size_t reasonSize)
{
    const FileCheck check =
        WalkWith(path, true, static_cast<mode_t>(mode), walk, reason, reasonSize);
    return check == FileMissing && walk->folder >= 0 ? 0 : 1;
}

void EndPathWalk(PathWalk* walk)
{
    if (walk->folder >= 0) {
        close(walk->folder);
        walk->folder = -1;
    }
}

int32_t MakeFoldersAbove(const char* path, uint32_t mode, char* reason, size_t reasonSize)
{
    PathWalk walk;
    const int32_t result = WalkMakingFolders(path, mode, &walk, reason, reasonSize);
    EndPathWalk(&walk);
    return result;
}
