// What the two writers of the programs (the settings store's save and glimmerwing-render's
// PNG output) do with every kind of thing that may stand where they write, made for real
// in a temporary folder: a regular file (or a link to one) is replaced, anything else is
// left exactly as it was, with one line on stderr naming the file and why, and nothing
// ever blocks. The standard output as the target (/dev/stdout and its other names, or a
// link to one) is refused, though it resolves to the regular file it is appended to.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/posix/settings_store.h"
#include "settings/settings.h"
#include "temp_files.h"

extern char** environ;

namespace {

const char kOldText[] =
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n"
    "\"Quantity\"=dword:00000011\n";

std::string LinkText(const std::string& path)
{
    char buffer[4096];
    ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, static_cast<size_t>(length));
}

// Waits up to timeoutMs for the child; its exit status, or -1 when it had to be killed.
int WaitWithin(pid_t child, int timeoutMs)
{
    for (int waited = 0;; waited += 10) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (waited >= timeoutMs) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
        usleep(10000);
    }
}

enum class Writer { Store, Png };

enum class Target {
    Missing,
    Regular,
    ReadOnly,
    LinkToRegular,
    DanglingLink,
    LinkToDevice,
    Fifo,
    Folder,
    Socket,
};

struct Row {
    Target target;
    const char* name;
    const char* reason;  // in the stderr line; nullptr: replaced, nothing on stderr
};

const Row kRows[] = {
    {Target::Missing, "Missing", nullptr},
    {Target::Regular, "Regular", nullptr},
    {Target::ReadOnly, "ReadOnly", "it is read-only"},
    {Target::LinkToRegular, "LinkToRegular", nullptr},
    {Target::DanglingLink, "DanglingLink", "it is a symbolic link to nothing"},
    {Target::LinkToDevice, "LinkToDevice",
     "it is a symbolic link to a character device, not to a regular file"},
    {Target::Fifo, "Fifo", "it is a FIFO, not a regular file"},
    {Target::Folder, "Folder", "it is a folder, not a regular file"},
    {Target::Socket, "Socket", "it is a socket, not a regular file"},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }
void PrintTo(Writer writer, std::ostream* out)
{
    *out << (writer == Writer::Store ? "store" : "png");
}

// The rows whose target is a regular file holding kOldText (its Quantity is 17).
bool HoldsFile(Target target)
{
    return target == Target::Regular || target == Target::ReadOnly ||
           target == Target::LinkToRegular;
}

class FileTargets : public ::testing::TestWithParam<std::tuple<Writer, Row>> {
protected:
    void SetUp() override
    {
        root = MakeTempFolder("gwtargets");
        ASSERT_FALSE(root.empty());
        config = root + "/config";
        ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((config + "/Quelmark").c_str(), 0700), 0);
        elsewhere = root + "/elsewhere";
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
        path = std::get<0>(GetParam()) == Writer::Store ? config + "/Quelmark/Glimmerwing.reg"
                                                        : root + "/picture.png";
    }
    void TearDown() override
    {
        if (socketFd >= 0) close(socketFd);
        RemoveTree(root);
    }

    // Puts the row's kind of thing at path; false (and a skip) when it cannot be made.
    bool MakeTarget(Target target)
    {
        switch (target) {
        case Target::Missing:
            return true;
        case Target::Regular:
            WriteFile(path, kOldText);
            return chmod(path.c_str(), 0644) == 0;
        case Target::ReadOnly:
            WriteFile(path, kOldText);
            return chmod(path.c_str(), 0400) == 0;
        case Target::LinkToRegular:
            WriteFile(elsewhere + "/real", kOldText);
            return symlink((elsewhere + "/real").c_str(), path.c_str()) == 0;
        case Target::DanglingLink:
            return symlink((elsewhere + "/nothing").c_str(), path.c_str()) == 0;
        case Target::LinkToDevice:
            // A node of the null device's numbers, inside the temporary folder only.
            if (mknod((elsewhere + "/device").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                return false;
            }
            return symlink((elsewhere + "/device").c_str(), path.c_str()) == 0;
        case Target::Fifo:
            return mkfifo(path.c_str(), 0644) == 0;
        case Target::Folder:
            if (mkdir(path.c_str(), 0755) != 0) return false;
            WriteFile(path + "/inside", kOldText);
            return true;
        case Target::Socket: {
            socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (socketFd < 0 || path.size() >= sizeof address.sun_path) return false;
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            return bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        }
        }
        return false;
    }

    // Loads, then saves settings (quantity 99) in a child with stderr to a file; the
    // child's exit status (4 when the load did not give the file's values, or the
    // defaults where there is no regular file; 5 when the save's result or the failure
    // kept for the dialog is not the row's), -1 when it blocked.
    int RunStoreSave()
    {
        pid_t child = fork();
        if (child == 0) {
            int fd = open((root + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 2);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            Settings loaded{};
            LoadSettings(&loaded);
            Settings s = DefaultSettings();
            s.quantity = 0.99f;
            const Row& row = std::get<1>(GetParam());
            const int32_t saved = SaveSettings(&s);
            const SettingsSaveFailure* failure = LastSettingsSaveFailure();
            const bool told = row.reason == nullptr
                                  ? saved == 0 && failure->reason[0] == '\0'
                                  : saved == 1 && path == failure->path &&
                                        std::strstr(failure->reason, row.reason) != nullptr;
            if (!told) _exit(5);
            _exit(loaded.quantity == (HoldsFile(row.target) ? 0.17f : 0.5f) ? 0 : 4);
        }
        return WaitWithin(child, 10000);
    }

    int RunRender()
    {
        std::vector<std::string> args = {
            GLIMMERWING_RENDER, "--frames", "1", "--view", "16x16", "--out", path};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (root + "/stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = 0;
        int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -2;
        return WaitWithin(child, 60000);
    }

    std::string root, config, elsewhere, path;
    int socketFd = -1;
};

// What a replaced file must now hold.
bool HoldsNewContent(Writer writer, const std::string& text)
{
    if (writer == Writer::Store) {
        return text.find("\"Quantity\"=dword:00000063") != std::string::npos &&
               text.find("\"Quantity\"=dword:00000011") == std::string::npos;
    }
    return text.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

TEST_P(FileTargets, OnlyRegularFilesAreReplaced)
{
    const Writer writer = std::get<0>(GetParam());
    const Row& row = std::get<1>(GetParam());
    if (!MakeTarget(row.target)) {
        if (row.target == Target::LinkToDevice) GTEST_SKIP() << "mknod is not permitted here";
        FAIL() << "cannot make the target: " << std::strerror(errno);
    }
    struct stat before {};
    lstat(path.c_str(), &before);
    const bool replaced = row.reason == nullptr;

    const int status = writer == Writer::Store ? RunStoreSave() : RunRender();
    ASSERT_NE(status, -1) << "the writer blocked";
    ASSERT_NE(status, -2) << "cannot run " << GLIMMERWING_RENDER;
    const std::string err = ReadFile(root + "/stderr.txt");
    EXPECT_EQ(status, writer == Writer::Png && !replaced ? 1 : 0) << err;

    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    if (replaced) {
        EXPECT_EQ(err, "");
        const std::string file = row.target == Target::LinkToRegular ? elsewhere + "/real" : path;
        EXPECT_TRUE(HoldsNewContent(writer, ReadFile(file)));
        if (row.target == Target::LinkToRegular) {
            EXPECT_TRUE(S_ISLNK(after.st_mode));
            EXPECT_EQ(LinkText(path), elsewhere + "/real");
        } else {
            EXPECT_TRUE(S_ISREG(after.st_mode));
        }
        if (writer == Writer::Store) {
            struct stat replacedFile {};
            stat(path.c_str(), &replacedFile);
            EXPECT_EQ(replacedFile.st_mode & 0777, 0600u);
        }
    } else {
        // One line naming the file and why; what is there is exactly as it was.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(row.reason), std::string::npos) << err;
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        switch (row.target) {
        case Target::ReadOnly:
            EXPECT_EQ(ReadFile(path), kOldText);
            break;
        case Target::DanglingLink:
            EXPECT_EQ(LinkText(path), elsewhere + "/nothing");
            EXPECT_NE(access((elsewhere + "/nothing").c_str(), F_OK), 0);
            break;
        case Target::LinkToDevice: {
            EXPECT_EQ(LinkText(path), elsewhere + "/device");
            struct stat device {};
            ASSERT_EQ(lstat((elsewhere + "/device").c_str(), &device), 0);
            EXPECT_TRUE(S_ISCHR(device.st_mode));
            EXPECT_EQ(device.st_rdev, makedev(1, 3));
            break;
        }
        case Target::Folder:
            EXPECT_EQ(ReadFile(path + "/inside"), kOldText);
            break;
        default:
            break;
        }
    }
    // No temporary file is left beside the file or its link's target.
    for (const std::string& folder : {path.substr(0, path.rfind('/')), elsewhere}) {
        DIR* dir = opendir(folder.c_str());
        ASSERT_NE(dir, nullptr);
        while (const dirent* entry = readdir(dir)) {
            EXPECT_EQ(std::strstr(entry->d_name, ".tmp-"), nullptr)
                << folder << "/" << entry->d_name;
        }
        closedir(dir);
    }
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<Writer, Row>>& info)
{
    return std::string(std::get<0>(info.param) == Writer::Store ? "Store" : "Png") +
           std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Writers, FileTargets,
                         ::testing::Combine(::testing::Values(Writer::Store, Writer::Png),
                                            ::testing::ValuesIn(kRows)),
                         RowName);

// The standard output appended to a log file, and a target naming it: the log stays
// whole, one line says why, for each name of the stream and a link to one.
class StandardOutputTarget : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override
    {
        root = MakeTempFolder("gwstdout");
        ASSERT_FALSE(root.empty());
        log = root + "/build.log";
        WriteFile(log, kLog);
        ASSERT_EQ(symlink("/dev/stdout", (root + "/link-to-stdout").c_str()), 0);
    }
    void TearDown() override { RemoveTree(root); }

    // Writes to target with the standard output appended to the log; the exit status.
    int RunWriter(const std::string& target)
    {
        pid_t child = fork();
        if (child == 0) {
            int out = open(log.c_str(), O_WRONLY | O_APPEND);
            int err = open((root + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            if (GetParam() == Writer::Png) {
                execl(GLIMMERWING_RENDER, GLIMMERWING_RENDER, "--frames", "1", "--view", "16x16",
                      "--out", target.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            // The store's file is the target: a folder of its own holds a link to it.
            std::string config = root + "/config";
            mkdir(config.c_str(), 0700);
            mkdir((config + "/Quelmark").c_str(), 0700);
            if (symlink(target.c_str(), (config + "/Quelmark/Glimmerwing.reg").c_str()) != 0) {
                _exit(3);
            }
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            Settings s = DefaultSettings();
            SaveSettings(&s);
            _exit(0);
        }
        return WaitWithin(child, 60000);
    }

    static constexpr const char* kLog = "a build log that must stay whole\n";
    std::string root, log;
};

TEST_P(StandardOutputTarget, IsRefusedAndTheFileItIsAppendedToStaysWhole)
{
    const std::string targets[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1",
                                   "/dev/../dev/./stdout", root + "/link-to-stdout"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const int status = RunWriter(target);
        const std::string err = ReadFile(root + "/stderr.txt");
        EXPECT_EQ(status, GetParam() == Writer::Png ? 1 : 0) << err;
        EXPECT_EQ(ReadFile(log), kLog);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(err.find("under /dev") != std::string::npos ||
                    err.find("under /proc") != std::string::npos)
            << err;
        RemoveTree(root + "/config");
    }
}

// A path that passes through /dev by a link and comes out of it again (devlink/.. is the
// root folder) is refused as well, and its line says so and where the path leads, not
// that it leads to a file under /dev. The folder it leads to does not exist, so nothing
// could be written there either way.
TEST_P(StandardOutputTarget, APathThroughDevThatLeadsOutOfItSaysWhereItLeads)
{
    ASSERT_EQ(symlink("/dev", (root + "/devlink").c_str()), 0);
    const std::string outside = "/gw-no-such-folder-" + root.substr(root.rfind('-') + 1) + "/x.png";
    struct stat info;
    ASSERT_NE(lstat(outside.substr(0, outside.rfind('/')).c_str(), &info), 0);
    const int status = RunWriter(root + "/devlink/.." + outside);
    const std::string err = ReadFile(root + "/stderr.txt");
    EXPECT_EQ(status, GetParam() == Writer::Png ? 1 : 0) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("it passes through /dev on its way to " + outside), std::string::npos)
        << err;
    EXPECT_EQ(err.find("a file under"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Writers, StandardOutputTarget,
                         ::testing::Values(Writer::Store, Writer::Png),
                         [](const ::testing::TestParamInfo<Writer>& row) {
                             return std::string(row.param == Writer::Store ? "Store" : "Png");
                         });

}  // namespace
