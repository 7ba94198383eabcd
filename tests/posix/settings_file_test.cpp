// The settings file store in temporary folders: what reading gives for files on disk,
// what saving writes, and that no save ever loses or corrupts what was there.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/utf16_text.h"
#include "temp_files.h"

namespace {

// The header with LF line ends, which is also exactly what a save writes when it creates the file.
const char kHeader[] = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n";
const char kExportHeader[] =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n";

// Turns CRLF and lone LF ends alike into a single CR: "a\r\nb" and "a\nb" both become "a\rb".
std::string CrOnly(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skipping the CR of a pair leaves its LF to become the one CR; without this, a CRLF would
        // come out as two line ends.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

// Runs body in a child whose stderr goes to errPath; its exit status (body's result).
int RunInChild(const std::string& errPath, const std::function<int()>& body)
{
    pid_t child = fork();
    if (child == 0) {
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(fd, 2);
        // _exit ends the child without the exit handlers and stream flushing it inherited from the
        // test program, which would otherwise run twice.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A death by signal is reported as 128 plus its number, so it differs from a body that
    // returned 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Exists(const std::string& path)
{
    struct stat info;
    // lstat looks at the link itself, so a link to nothing counts as existing too.
    return lstat(path.c_str(), &info) == 0;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = MakeTempFolder("gwsettings");
        ASSERT_FALSE(root.empty());
        chmod(root.c_str(), 0755);  // the unprivileged child below must get in
        config = root + "/config";
        folder = config + "/Quelmark";
        file = folder + "/Glimmerwing.reg";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override { RemoveTree(root); }

    // The results of mkdir are ignored on purpose: a test may store several times, and from the
    // second call on the folders are already there.
    void Store(const std::string& text)
    {
        mkdir(config.c_str(), 0755);
        mkdir(folder.c_str(), 0755);
        WriteFile(file, text);
    }

    static Settings Load()
    {
        // Starts from zeros, so the defaults a test sees (0.5, 6, true) must have been put there
        // by LoadSettings.
        Settings s{};
        LoadSettings(&s);
        return s;
    }

    static int32_t Save(int32_t quantity, int8_t color, bool glow)
    {
        Settings s = DefaultSettings();
        s.quantity = static_cast<float>(quantity / 100.0);
        s.colorScheme = color;
        s.glow = glow;
        return SaveSettings(&s);
    }

    std::string root, config, folder, file;
};

TEST_F(SettingsFile, ReadingFilesOnDisk)
{
    // The numbers in the files are hexadecimal percentages: 0x35 is 53 and gives 0.53, while
    // hex(4):14,00,00,00 is little-endian 0x14, or 20, and gives 0.2. A Glow of hex:00,01 reads as
    // false, so its second byte does not count. Values that are absent or cannot be read are
    // expected as 0.5, 6 and true.
    struct Case {
        const char* name;
        std::string text;
        float quantity;
        int8_t color;
        bool glow;
    } cases[] = {
        {"usual file",
         std::string(kHeader) +
             "\"Quantity\"=dword:00000035\n\"Color\"=dword:00000002\n\"Glow\"=dword:00000000\n",
         0.53f, 2, false},
        {"other value types",
         std::string(kHeader) +
             "\"Quantity\"=hex(4):14,00,00,00\n\"Color\"=\"3\"\n\"Glow\"=hex:00,01\n",
         0.2f, 6 /* "3" reads as 0x33 */, false},
        {"over-long and unparsable values keep defaults",
         std::string(kHeader) + "\"Quantity\"=hex:01,02,03,04,05\n\"Color\"=dword:zz\n", 0.5f, 6,
         true},
        {"Windows line ends and header",
         "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n\"Quantity\"=dword:00000064\r\n",
         1.0f, 6, true},
        {"regedit's export: UTF-16LE with its byte-order mark",
         Utf16(std::string(kExportHeader) +
               "\"Quantity\"=dword:00000035\r\n\"Color\"=dword:00000002\r\n"
               "\"Glow\"=dword:00000000\r\n\r\n"),
         0.53f, 2, false},
        {"UTF-16LE with CR line ends",
         Utf16(CrOnly(std::string(kExportHeader) + "\"Quantity\"=dword:00000014\r\n"
                                                   "\"Color\"=dword:00000001\r\n")),
         0.2f, 1, true},
        {"CR line ends",
         CrOnly(std::string(kHeader) + "\"Quantity\"=dword:00000021\n\"Glow\"=dword:00000000\n"),
         0.33f, 6, false},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF" + std::string(kHeader) + "\"Color\"=dword:00000003\n", 0.5f, 3, true},
        {"no key", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Quantity\"=dword:1\n", 0.5f,
         6, true},
        {"not a .reg file", "Quantity=20\n", 0.5f, 6, true},
        {"empty file", "", 0.5f, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.text);
        Settings s = Load();
        EXPECT_FLOAT_EQ(s.quantity, c.quantity);
        EXPECT_EQ(s.colorScheme, c.color);
        EXPECT_EQ(s.glow, c.glow);
    }
}

// SetUp made no config folder, so a load that created folders on its way would be caught by the
// last check.
TEST_F(SettingsFile, NoFileGivesDefaultsAndCreatesNothing)
{
    Settings s = Load();
    EXPECT_FLOAT_EQ(s.quantity, 0.5f);
    EXPECT_EQ(s.colorScheme, 6);
    EXPECT_TRUE(s.glow);
    EXPECT_FALSE(Exists(config));
}

// Store is not called first, so the save has to make both config and the folder inside it. The
// comparison of the whole text also fixes the order of the three values.
TEST_F(SettingsFile, SaveCreatesFoldersAndAPrivateFile)
{
    Save(53, 1, false);
    EXPECT_EQ(ReadFile(file), std::string(kHeader) +
                                  "\"Quantity\"=dword:00000035\n\"Color\"=dword:00000001\n"
                                  "\"Glow\"=dword:00000000\n");
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    Settings s = Load();
    EXPECT_FLOAT_EQ(s.quantity, 0.53f);
    EXPECT_EQ(s.colorScheme, 1);
    EXPECT_FALSE(s.glow);
}

TEST_F(SettingsFile, HomeConfigWhenXdgConfigHomeIsNotAbsolute)
{
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv changes the variable.
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", root.c_str(), 1);
    Save(10, 0, true);
    setenv("HOME", oldHome.c_str(), 1);
    EXPECT_TRUE(Exists(root + "/.config/Quelmark/Glimmerwing.reg"));
    // A store that took the relative value as it is would have made this folder in the working
    // directory.
    EXPECT_FALSE(Exists("relative"));
}

// Guards the conversion from percentage to float and back. 0.29f is slightly below 0.29, so
// cutting off its product with 100 instead of rounding it could turn 29 into 28.
TEST_F(SettingsFile, EveryQuantityComesBackThroughTheFile)
{
    for (int32_t q = 0; q <= 100; ++q) {
        // The lambda formats the number in place; nine bytes hold the eight hex digits and the
        // terminator.
        Store(std::string(kHeader) + "\"Quantity\"=dword:" + [q] {
            char hex[9];
            snprintf(hex, sizeof hex, "%08x", q);
            return std::string(hex);
        }() + "\n");
        Settings s = Load();
        SaveSettings(&s);
        char expected[64];
        snprintf(expected, sizeof expected, "\"Quantity\"=dword:%08x\n", q);
        ASSERT_NE(ReadFile(file).find(expected), std::string::npos) << q;
    }
}

// The save may touch just the three values under its own key. The Quantity under Other stays 1,
// although it comes first in the file. Glow, continued over two lines, must be replaced as a
// whole, or its second line would be left as a stray. Color was absent and is added after the
// key's last value.
TEST_F(SettingsFile, OtherKeysValuesAndLinesSurviveASave)
{
    const std::string before =
        "REGEDIT4\r\n\r\n; kept by hand\r\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Other]\r\n"
        "\"Quantity\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n\"Extra\"=\"keep me\"\r\n"
        "\"Glow\"=hex:00,\\\r\n  00\r\n\"Quantity\"=dword:00000010\r\n\"Later\"=dword:00000007\r\n";
    Store(before);
    Save(77, 4, true);
    EXPECT_EQ(
        ReadFile(file),
        "REGEDIT4\r\n\r\n; kept by hand\r\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Other]\r\n"
        "\"Quantity\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n\"Extra\"=\"keep me\"\r\n"
        "\"Glow\"=dword:00000001\r\n\"Quantity\"=dword:0000004d\r\n\"Later\"=dword:00000007\r\n"
        "\"Color\"=dword:00000004\r\n");
    // A backup is meant for files that could not be parsed, and this one was.
    EXPECT_FALSE(Exists(file + ".bak"));
}

// A save writes the file back in the encoding and line ends it was read in, and keeps
// no backup of it: it was read.
TEST_F(SettingsFile, ASaveKeepsTheFilesEncodingAndLineEnds)
{
    const std::string before = std::string(kExportHeader) +
                               "\"Quantity\"=dword:00000035\r\n\"Color\"=dword:00000002\r\n\r\n";
    // The added Glow belongs before the blank line that ends the key, not after it at the end of
    // the file.
    const std::string after = std::string(kExportHeader) +
                              "\"Quantity\"=dword:0000004d\r\n\"Color\"=dword:00000004\r\n"
                              "\"Glow\"=dword:00000001\r\n\r\n";
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"UTF-16LE, CRLF", Utf16(before), Utf16(after)},
        {"UTF-16LE, CR", Utf16(CrOnly(before)), Utf16(CrOnly(after))},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + before, "\xEF\xBB\xBF" + after},
        {"UTF-8, CR", CrOnly(before), CrOnly(after)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.before);
        // Loading before the save shows that the values were really read in this encoding;
        // otherwise the save would be treating the file as malformed.
        Settings s = Load();
        EXPECT_FLOAT_EQ(s.quantity, 0.53f);
        EXPECT_EQ(s.colorScheme, 2);
        Save(77, 4, true);
        EXPECT_EQ(ReadFile(file), c.after);
        EXPECT_FALSE(Exists(file + ".bak"));
        // The second load shows that the store can read back what it wrote, besides the bytes
        // being as expected.
        Settings again = Load();
        EXPECT_FLOAT_EQ(again.quantity, 0.77f);
        EXPECT_EQ(again.colorScheme, 4);
    }
}

TEST_F(SettingsFile, ANulInACommentKeepsTheOtherValuesAndLinesThroughASave)
{
    // The length is passed because a string built from the literal alone would end at the NUL
    // inside it.
    const std::string comment("; written by hand \0 here\n", 26);
    Store(std::string(kHeader) + comment + "\"Extra\"=\"keep me\"\n\"Quantity\"=dword:00000010\n" +
          "\"Color\"=dword:00000003\n\"Glow\"=dword:00000000\n");
    Settings s = Load();
    EXPECT_FLOAT_EQ(s.quantity, 0.16f);
    EXPECT_EQ(s.colorScheme, 3);
    EXPECT_FALSE(s.glow);
    // Changes one of the loaded values and saves the rest as read, so a Color or Glow lost behind
    // the NUL would come back as its default in the file.
    s.quantity = 0.77f;
    SaveSettings(&s);
    EXPECT_EQ(ReadFile(file), std::string(kHeader) + comment +
                                  "\"Extra\"=\"keep me\"\n\"Quantity\"=dword:0000004d\n" +
                                  "\"Color\"=dword:00000003\n\"Glow\"=dword:00000000\n");
    EXPECT_FALSE(Exists(file + ".bak"));
}

TEST_F(SettingsFile, AMalformedFileIsKeptAsBackup)
{
    // Begins with the UTF-16LE byte-order mark and three wide letters, then goes on in single
    // bytes: a mark alone must not make a file count as readable.
    const std::string garbage("\xff\xfeR\0E\0G\0 not a settings file\n", 30);
    Store(garbage);
    Save(30, 2, true);
    // The backup must equal the old file byte for byte, since the save puts a new file in its
    // place.
    EXPECT_EQ(ReadFile(file + ".bak"), garbage);
    Settings s = Load();
    EXPECT_FLOAT_EQ(s.quantity, 0.3f);
    EXPECT_EQ(s.colorScheme, 2);
    // The new file is parsable, so a further save leaves the backup alone.
    Save(40, 3, false);
    EXPECT_EQ(ReadFile(file + ".bak"), garbage);
    EXPECT_FLOAT_EQ(Load().quantity, 0.4f);
}

TEST_F(SettingsFile, ALaterMalformedFileNeverReplacesAnEarlierBackup)
{
    const std::string first = "first unreadable file\n";
    const std::string second = "second unreadable file\n";
    Store(first);
    EXPECT_EQ(Save(30, 2, true), 0);
    Store(second);
    EXPECT_EQ(Save(40, 3, false), 0);
    EXPECT_EQ(ReadFile(file + ".bak"), first);
    EXPECT_EQ(ReadFile(file + ".bak.1"), second);
    EXPECT_FLOAT_EQ(Load().quantity, 0.4f);
    // With every backup name taken, the save is refused and the file stays as it is.
    for (int i = 2; i < 10; ++i) WriteFile(file + ".bak." + std::to_string(i), "kept\n");
    Store(second);
    EXPECT_EQ(Save(50, 4, false), 1);
    EXPECT_EQ(ReadFile(file), second);
    EXPECT_EQ(ReadFile(file + ".bak"), first);
}

TEST_F(SettingsFile, SymbolicLinkStaysALink)
{
    // Called for the folders it makes; the empty file itself is unlinked below to make room for
    // the link.
    Store("");
    std::string target = root + "/dotfiles.reg";
    WriteFile(target, std::string(kHeader) + "\"Quantity\"=dword:00000005\n");
    unlink(file.c_str());
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    Save(60, 6, true);
    struct stat info;
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    // Renaming a new file over the path would replace the link and leave the file it names with
    // the old values, so both ends are checked: the link is still one, and its target holds 0x3c,
    // which is 60.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(ReadFile(target).find("\"Quantity\"=dword:0000003c"), std::string::npos);
}

// Runs a save in a child whose stderr goes to a file; as root the child drops to an
// unprivileged user, since root may write anywhere. Returns what it printed.
std::string SaveInUnprivilegedChild(const std::string& errPath)
{
    pid_t child = fork();
    if (child == 0) {
        // Opened before the privileges are dropped, since the unprivileged user may not create
        // files in root's folder; the open descriptor stays usable afterwards.
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(fd, 2);
        // The group goes first: once the user id is no longer root's, the process may not change
        // its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        Settings s = DefaultSettings();
        s.quantity = 0.99f;
        SaveSettings(&s);
        // Exits with 0 whether or not the save was refused, so callers tell a refusal by the
        // returned text; another status means that the child itself went wrong.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return ReadFile(errPath);
}

TEST_F(SettingsFile, AnUnwritableFolderKeepsTheOldFileAndSaysWhy)
{
    const std::string old = std::string(kHeader) + "\"Quantity\"=dword:00000011\n";
    Store(old);
    chmod(file.c_str(), 0666);  // the file is writable for the child; its folder is not
    if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);  // and the child's own
    }
    chmod(folder.c_str(), 0555);
    std::string err = SaveInUnprivilegedChild(root + "/stderr.txt");
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file), std::string::npos) << err;
    EXPECT_NE(err.find("Permission denied"), std::string::npos) << err;
    DIR* dir = opendir(folder.c_str());
    int entries = 0;
    while (readdir(dir) != nullptr) ++entries;
    closedir(dir);
    EXPECT_EQ(entries, 3);  // ., .. and the file: no temporary left behind
}

// Renaming over a file needs permission on its folder, not on the file. The store therefore has to
// look at the file's own permissions, or a save would replace a file that its user may not write.
TEST_F(SettingsFile, AFileTheUserMayNotWriteIsKeptThoughItsFolderIsWritable)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs a file of another user: run as root";
    }
    const std::string old = std::string(kHeader) + "\"Quantity\"=dword:00000011\n";
    Store(old);
    chmod(file.c_str(), 0644);    // root's, readable by the child, not writable
    chmod(folder.c_str(), 0777);  // the child could rename over it
    std::string err = SaveInUnprivilegedChild(root + "/stderr.txt");
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file + ": it is read-only for this user"), std::string::npos) << err;
}

// A regular file stands where the Quelmark folder belongs, so nothing can be created below it. The
// save must report that and leave the file in the way untouched.
TEST_F(SettingsFile, AFolderThatCannotBeCreatedSaysWhy)
{
    mkdir(config.c_str(), 0755);
    WriteFile(folder, "a file where the folder should be");
    std::string err = SaveInUnprivilegedChild(root + "/stderr.txt");
    EXPECT_EQ(ReadFile(folder), "a file where the folder should be");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file), std::string::npos) << err;
    EXPECT_NE(err.find("Not a directory"), std::string::npos) << err;
}

TEST_F(SettingsFile, AnOverLongConfigHomeSaysThePathIsTooLong)
{
    std::string longHome = root;
    // Grows by 101 characters a round until the path is beyond PATH_MAX. Each part has just 100
    // characters, so the length of the whole is what is wrong, not that of a single name.
    while (longHome.size() <= PATH_MAX) {
        longHome += "/" + std::string(100, 'x');
    }
    setenv("XDG_CONFIG_HOME", longHome.c_str(), 1);
    EXPECT_FLOAT_EQ(Load().quantity, 0.5f);
    std::string err = SaveInUnprivilegedChild(root + "/stderr.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("Glimmerwing.reg: the path is too long (XDG_CONFIG_HOME)"),
              std::string::npos)
        << err;
    // The first folder of the long path is missing, so the length was found out before any folder
    // was made.
    EXPECT_FALSE(Exists(root + "/" + std::string(100, 'x')));
}

// A config home under /dev, named directly or through a link: the save is refused with
// its line before any folder is made there.
TEST_F(SettingsFile, NothingIsMadeUnderDevBeforeTheRefusal)
{
    struct stat shm {};
    if (stat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode)) {
        GTEST_SKIP() << "no /dev/shm here";
    }
    const std::string name = "gw-settings-test-" + root.substr(root.rfind('-') + 1);
    const std::string made = "/dev/shm/" + name;
    ASSERT_FALSE(Exists(made));
    ASSERT_EQ(symlink("/dev", (root + "/devlink").c_str()), 0);
    const struct {
        std::string home;
        const char* reason;
    } cases[] = {
        {made, "it is under /dev, not a file to read or replace"},
        {root + "/devlink/shm/" + name,
         "it leads to a file under /dev, not one to read or replace"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home);
        setenv("XDG_CONFIG_HOME", c.home.c_str(), 1);
        const std::string err = SaveInUnprivilegedChild(root + "/stderr.txt");
        const bool leftBehind = Exists(made);
        RemoveTree(made);  // only there when the save made it
        EXPECT_FALSE(leftBehind);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.home + "/Quelmark/Glimmerwing.reg: " + c.reason), std::string::npos)
            << err;
    }
}

TEST_F(SettingsFile, AnInterruptedSaveLeavesTheOldOrTheNewFile)
{
    // Records the complete text of both states the child will switch between; a file caught half
    // written would match neither.
    Save(11, 1, true);
    const std::string first = ReadFile(file);
    Save(22, 2, false);
    const std::string second = ReadFile(file);
    for (int round = 0; round < 60; ++round) {
        pid_t child = fork();
        if (child == 0) {
            for (int i = 0;; ++i) {
                // Even turns write the second state and odd turns the first, with the same
                // arguments as above. The loop has no end; the kill below stops it.
                Save(i % 2 ? 11 : 22, i % 2 ? 1 : 2, i % 2 != 0);
            }
        }
        // Spreads the kill over 200 to 3199 microseconds so that it lands at different steps of a
        // save: round 0 waits 200, round 1 waits 597, and round 8 wraps around to 376.
        usleep(static_cast<useconds_t>(200 + (round * 397) % 3000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::string now = ReadFile(file);
        ASSERT_TRUE(now == first || now == second) << now;
    }

    // What a killed save left behind goes with the next save once it is old; a young
    // one may be another process's save in progress and stays.
    const std::string stale = file + ".tmp-AAAAAA", young = file + ".tmp-BBBBBB";
    WriteFile(stale, "half");
    WriteFile(young, "half");
    // Sets access and modification time two hours back; the young file keeps the time it was just
    // written.
    struct timeval old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    utimes(stale.c_str(), old);
    Save(33, 3, true);
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(young));
}

TEST_F(SettingsFile, ControlBytesOfTheConfigHomeDoNotReachTheTerminal)
{
    // The newline and the escape byte are part of a real file name. As that name is a regular
    // file, the save fails and has to print the path.
    const std::string home = root + "/bad\n\x1b[2Jname";
    WriteFile(home, "a file where the folder should be");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const std::string errPath = root + "/stderr.txt";
    RunInChild(errPath, [] {
        Save(10, 0, true);
        return 0;
    });
    const std::string err = ReadFile(errPath);
    // A newline passed through from the path would make this two lines.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    EXPECT_NE(err.find(root + "/bad??[2Jname/Quelmark/Glimmerwing.reg: Not a directory"),
              std::string::npos)
        << err;
}

// A save that would write more than a load reads back is refused: the file stays as it
// was, and its values still load.
TEST_F(SettingsFile, ASaveBeyondTheReadLimitIsRefusedAndChangesNothing)
{
    std::string text = std::string(kHeader) + "\"Quantity\"=dword:00000011\n";
    const size_t limit = size_t{1} << 20;
    text += "; " + std::string(limit - text.size() - 4, 'x') + "\n";
    ASSERT_EQ(text.size(), limit - 1);
    Store(text);
    EXPECT_FLOAT_EQ(Load().quantity, 0.17f);
    const std::string errPath = root + "/stderr.txt";
    EXPECT_EQ(RunInChild(errPath, [] { return Save(30, 2, true); }), 1);
    const std::string err = ReadFile(errPath);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file + ": the file would be larger than 1 MiB"), std::string::npos) << err;
    EXPECT_TRUE(ReadFile(file) == text);
    EXPECT_FLOAT_EQ(Load().quantity, 0.17f);
}

// For tests that need root, to give files away or to act as two users. GTEST_SKIP returns from
// SetUp at once, so without root neither the temporary folder is made nor the test body run.
class SettingsFileAsRoot : public SettingsFile {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs files of another user: run as root";
        }
        SettingsFile::SetUp();
    }
};

// root's save of a user's file: the file stays the user's, with its mode, and the user
// can still save it (the lock file root made beside it included).
TEST_F(SettingsFileAsRoot, AFileOfAnotherUserKeepsItsOwner)
{
    Store(std::string(kHeader) + "\"Quantity\"=dword:00000011\n");
    ASSERT_EQ(chown(config.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    Save(40, 3, false);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_FLOAT_EQ(Load().quantity, 0.4f);
    const std::string err = SaveInUnprivilegedChild(root + "/stderr.txt");
    EXPECT_EQ(err, "");
    EXPECT_FLOAT_EQ(Load().quantity, 0.99f);
}

// Reads while another process saves over and over: each sees the old or the new
// values, never the defaults of a file that seemed to change while it was opened.
TEST_F(SettingsFileAsRoot, ReadsDuringSavesSeeTheOldOrTheNewValues)
{
    // The file must exist before the first read, or a load would rightly give the defaults that
    // are counted as failures below.
    Save(11, 1, true);
    std::vector<pid_t> savers;
    for (int i = 0; i < 3; ++i) {
        pid_t child = fork();
        if (child == 0) {
            for (int n = 0;; ++n) {
                // The savers write 11 and 22 but not 50, so a quantity of 0.5 can come only from
                // the defaults.
                Save(n % 2 ? 11 : 22, n % 2 ? 1 : 2, true);
            }
        }
        savers.push_back(child);
    }
    int defaults = 0, others = 0;
    for (int read = 0; read < 3000; ++read) {
        Settings s = Load();
        if (s.quantity == 0.5f) {
            ++defaults;
        } else if (s.quantity != 0.11f && s.quantity != 0.22f) {
            ++others;
        }
        // The pauses stretch the 3000 reads over at least 1.5 seconds, so they meet many saves at
        // different steps.
        usleep(500);
    }
    for (pid_t child : savers) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(defaults, 0);
    EXPECT_EQ(others, 0);
}

// Two processes saving at once both succeed, each save whole; a save waits while
// another holds the file's lock, and gives up, changing nothing, when it is never freed.
TEST_F(SettingsFileAsRoot, SavesOfTwoProcessesTakeTurns)
{
    Save(11, 1, true);
    // Returns a function for RunInChild that saves the same quantity 300 times, so the last value
    // tells which process finished last.
    auto saveMany = [](int quantity) {
        return [quantity] {
            for (int n = 0; n < 300; ++n) {
                Save(quantity, 1, true);
            }
            return 0;
        };
    };
    // RunInChild waits for its child, so the first run gets a process of its own; otherwise the
    // second would start after it had ended, and the two would not compete.
    pid_t first = fork();
    if (first == 0) {
        _exit(RunInChild(root + "/first.txt", saveMany(22)));
    }
    RunInChild(root + "/second.txt", saveMany(33));
    waitpid(first, nullptr, 0);
    // Empty output from both shows that none of the 600 saves was refused while the other process
    // held the lock.
    EXPECT_EQ(ReadFile(root + "/first.txt"), "");
    EXPECT_EQ(ReadFile(root + "/second.txt"), "");
    const float last = Load().quantity;
    EXPECT_TRUE(last == 0.22f || last == 0.33f) << last;

    // The lock held here: a save waits for it, then goes on.
    const std::string saved = ReadFile(file);
    // The lock file is still there after the saves, and flock needs no write access, so opening it
    // for reading is enough.
    int lock = open((file + ".lock").c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    pid_t waiting = fork();
    if (waiting == 0) {
        _exit(RunInChild(root + "/waiting.txt", [] {
            Save(44, 4, false);
            return 0;
        }));
    }
    // Half a second is long enough for a save that ignores the lock to show, and well below the
    // wait after which a save gives up.
    usleep(500000);
    EXPECT_EQ(ReadFile(file), saved) << "the save went ahead while the lock was held";
    // With WNOHANG, 0 means that the child is still running, so the save neither finished nor gave
    // up.
    EXPECT_EQ(waitpid(waiting, nullptr, WNOHANG), 0);
    // The waiting child inherited this descriptor and shares its lock. Unlocking frees it for
    // both, whereas closing it here would leave the lock held through the child's copy.
    flock(lock, LOCK_UN);
    int status = 0;
    waitpid(waiting, &status, 0);
    EXPECT_EQ(ReadFile(root + "/waiting.txt"), "");
    EXPECT_FLOAT_EQ(Load().quantity, 0.44f);

    // Never freed: the save gives up after its bounded wait, with one line.
    const std::string before = ReadFile(file);
    // Taken again on the same descriptor and kept until the refused save has returned.
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const time_t start = time(nullptr);
    RunInChild(root + "/refused.txt", [] {
        Save(55, 5, true);
        return 0;
    });
    const time_t took = time(nullptr) - start;
    close(lock);
    const std::string err = ReadFile(root + "/refused.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file + ": another save of it did not finish within"), std::string::npos)
        << err;
    // time counts whole seconds, so the difference can be off by almost one; the bounds leave room
    // for that and for a slow machine.
    EXPECT_GE(took, 4);
    EXPECT_LE(took, 10);
    EXPECT_EQ(ReadFile(file), before);
}

constexpr uid_t kUser = 65534;  // nobody: the plain user whose folder root saves in

// A file as found: its bytes and what lstat says, to tell that nothing touched it.
struct FileState {
    std::string bytes;
    struct stat info;
};

FileState StateOf(const std::string& path)
{
    FileState state{ReadFile(path), {}};
    lstat(path.c_str(), &state.info);
    return state;
}

bool Untouched(const FileState& before, const FileState& after)
{
    auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return before.bytes == after.bytes && before.info.st_ino == after.info.st_ino &&
           before.info.st_mode == after.info.st_mode && before.info.st_uid == after.info.st_uid &&
           before.info.st_nlink == after.info.st_nlink &&
           same(before.info.st_mtim, after.info.st_mtim) &&
           same(before.info.st_ctim, after.info.st_ctim);
}

// Puts an unparsable file of the user's at path, taking away whatever else is there.
void PutUnparsableUserFile(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const char garbage[] = "not a settings file\n";
    if (write(fd, garbage, sizeof garbage - 1) < 0 || fchown(fd, kUser, kUser) != 0) {
        // the next save then finds the file as it is
    }
    close(fd);
}

// Toggles, over and over, a link in and out at each of names, and when temporariesOf
// is given, puts one over every temporary file of it seen in its folder; each link leads
// to one of targets in turn.
[[noreturn]] void FlipLinks(const std::vector<std::string>& names, const std::string& temporariesOf,
                            const std::vector<std::string>& targets)
{
    const std::string& any = names.empty() ? temporariesOf : names[0];
    const std::string folder = any.substr(0, any.rfind('/'));
    const std::string staged = folder + "/flip-" + std::to_string(getpid());
    const std::string temporary = temporariesOf.substr(temporariesOf.rfind('/') + 1) + ".tmp-";
    for (size_t turn = 0;; ++turn) {
        const char* target = targets[turn % targets.size()].c_str();
        for (const std::string& name : names) {
            if (unlink(name.c_str()) != 0 && symlink(target, staged.c_str()) == 0) {
                rename(staged.c_str(), name.c_str());
            }
        }
        if (temporariesOf.empty()) continue;
        for (const std::string& entry : ListFolder(folder)) {
            if (entry.compare(0, temporary.size(), temporary) == 0 &&
                symlink(target, staged.c_str()) == 0) {
                rename(staged.c_str(), (folder + "/" + entry).c_str());
            }
        }
    }
}

// root saving a plain user's settings, as with sudo -E: the config home belongs to the
// user, and root has a folder of its own beside it with a settings file in it.
class SettingsFileOfAUser : public SettingsFileAsRoot {
protected:
    void SetUp() override
    {
        SettingsFileAsRoot::SetUp();
        if (IsSkipped()) return;
        rootFolder = root + "/root-only";
        rootFile = rootFolder + "/Glimmerwing.reg";
        ASSERT_EQ(mkdir(rootFolder.c_str(), 0755), 0);
        WriteFile(rootFile, kRootText);
        ASSERT_EQ(chmod(rootFile.c_str(), 0644), 0);
        MakeUserFolder(config);
    }

    static void MakeUserFolder(const std::string& path)
    {
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        ASSERT_EQ(chown(path.c_str(), kUser, kUser), 0);
    }
    static void MakeUserLink(const std::string& target, const std::string& path)
    {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        ASSERT_EQ(lchown(path.c_str(), kUser, kUser), 0);
    }
    static void MakeUserFile(const std::string& path, const std::string& text, mode_t mode)
    {
        WriteFile(path, text);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_EQ(chown(path.c_str(), kUser, kUser), 0);
    }

    static constexpr const char* kRootText =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n"
        "\"Quantity\"=dword:00000011\n";
    std::string rootFolder, rootFile;
};

// The user's settings file a link to root's file (or a second name of root's own link
// to it, as a user may make where hard links are not protected), or the user's vendor
// folder a link to root's folder: the save is refused with one line, root's file keeps
// its bytes, inode and mode, nothing is made beside it, and a load gives the defaults.
TEST_F(SettingsFileOfAUser, AUsersLinkToRootsFileIsNeverFollowed)
{
    enum Way { FileLink, FolderLink, RootsLinkHardLinked };
    const struct {
        const char* name;
        Way way;
        std::string rootText;
        const char* reason;
    } cases[] = {
        {"the file a link to root's file", FileLink, kRootText,
         "it is another user's symbolic link (uid 65534) to a file of uid 0: not followed"},
        {"the file a link to root's unparsable file", FileLink, "not a settings file\n",
         "it is another user's symbolic link (uid 65534) to a file of uid 0: not followed"},
        {"the folder a link to root's folder", FolderLink, kRootText,
         "/Quelmark is another user's symbolic link (uid 65534) to a folder of uid 0: not "
         "followed"},
        {"the file a second name of root's link to root's file", RootsLinkHardLinked, kRootText,
         "it is a symbolic link with more than one name among another user's files: not "
         "followed"},
    };
    const std::string rootsLink = rootFolder + "/link";
    ASSERT_EQ(symlink(rootFile.c_str(), rootsLink.c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(folder);  // a link is removed, never followed
        WriteFile(rootFile, c.rootText);
        if (c.way == FolderLink) {
            MakeUserLink(rootFolder, folder);
        } else {
            MakeUserFolder(folder);
            if (c.way == FileLink) {
                MakeUserLink(rootFile, file);
            } else {
                ASSERT_EQ(linkat(AT_FDCWD, rootsLink.c_str(), AT_FDCWD, file.c_str(), 0), 0);
            }
        }
        const FileState before = StateOf(rootFile);
        const std::vector<std::string> entries = ListFolder(rootFolder);
        EXPECT_FLOAT_EQ(Load().quantity, 0.5f);
        const std::string errPath = root + "/stderr.txt";
        RunInChild(errPath, [] {
            Save(40, 3, false);
            return 0;
        });
        const std::string err = ReadFile(errPath);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(file + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_TRUE(Untouched(before, StateOf(rootFile)));
        EXPECT_EQ(ListFolder(rootFolder), entries);
    }
}

// The user's own file, reached directly or through the user's link to it: root's save
// replaces it, the new file keeps the user as owner and its mode, and so does the
// backup of an unparsable one.
TEST_F(SettingsFileOfAUser, TheUsersOwnFileIsStillSaved)
{
    const std::string dotfiles = root + "/dotfiles";
    MakeUserFolder(dotfiles);
    const struct {
        const char* name;
        bool link;
        std::string text;
    } cases[] = {
        {"the user's file", false, kRootText},
        {"the user's link to a file of theirs", true, kRootText},
        {"the user's unparsable file", false, "not a settings file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(folder);
        MakeUserFolder(folder);
        const std::string real = c.link ? dotfiles + "/settings.reg" : file;
        unlink((real + ".bak").c_str());
        MakeUserFile(real, c.text, 0640);
        if (c.link) MakeUserLink(real, file);
        const std::string errPath = root + "/stderr.txt";
        RunInChild(errPath, [] {
            Save(40, 3, false);
            return 0;
        });
        EXPECT_EQ(ReadFile(errPath), "");
        EXPECT_NE(ReadFile(real).find("\"Quantity\"=dword:00000028"), std::string::npos);
        EXPECT_FLOAT_EQ(Load().quantity, 0.4f);
        struct stat info {};
        ASSERT_EQ(lstat(file.c_str(), &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), c.link);
        std::vector<std::string> kept = {real};
        if (c.text != kRootText) {
            EXPECT_EQ(ReadFile(real + ".bak"), c.text);
            kept.push_back(real + ".bak");
        }
        for (const std::string& path : kept) {
            SCOPED_TRACE(path);
            ASSERT_EQ(lstat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, kUser);
            EXPECT_EQ(info.st_gid, kUser);
            EXPECT_EQ(info.st_mode & 07777, 0640u);
        }
    }
}

// While root saves the user's unparsable file over and over for two seconds, the user
// flips links to root's file, and to a new name in root's folder, in and out at the
// backups', the lock's and the temporaries' names. Root's file is never touched,
// nothing is made beside it, and saves still land.
TEST_F(SettingsFileOfAUser, LinksFlippedAtTheNamesASaveMakesNeverLeadToRootsFile)
{
    MakeUserFolder(folder);
    const FileState before = StateOf(rootFile);
    const std::vector<std::string> entries = ListFolder(rootFolder);
    // Four processes: the first backup's name, the lock's, the later backups' and the
    // temporaries' (all but the last flipped fastest alone).
    std::vector<std::string> laterBackups;
    for (int i = 1; i < 10; ++i) laterBackups.push_back(file + ".bak." + std::to_string(i));
    const std::vector<std::string> names[] = {{file + ".bak"}, {file + ".lock"}, laterBackups, {}};
    std::vector<pid_t> flippers;
    for (const std::vector<std::string>& some : names) {
        pid_t flipper = fork();
        if (flipper == 0) {
            if (setgid(kUser) != 0 || setuid(kUser) != 0) _exit(3);
            FlipLinks(some, some.empty() ? file : std::string(),
                      {rootFile, rootFolder + "/made-through-a-link"});
        }
        flippers.push_back(flipper);
    }
    const std::string counts = root + "/counts.txt";
    RunInChild(root + "/stderr.txt", [&] {
        int saves = 0, landed = 0;
        for (const time_t end = time(nullptr) + 2; time(nullptr) < end; ++saves) {
            PutUnparsableUserFile(file);
            Save(40 + saves % 2, 3, false);
            if (Load().quantity == static_cast<float>(40 + saves % 2) / 100.0f) ++landed;
        }
        WriteFile(counts, std::to_string(saves) + " " + std::to_string(landed));
        return 0;
    });
    for (pid_t flipper : flippers) {
        kill(flipper, SIGKILL);
        waitpid(flipper, nullptr, 0);
    }
    int saves = 0, landed = 0;
    ASSERT_EQ(sscanf(ReadFile(counts).c_str(), "%d %d", &saves, &landed), 2);
    EXPECT_TRUE(Untouched(before, StateOf(rootFile)));
    EXPECT_EQ(ListFolder(rootFolder), entries);
    EXPECT_GT(landed, 0) << saves << " saves";
}

}  // namespace
