// SplitPath: the folder and the name of a path, for the file writer and the settings
// store.
#include <gtest/gtest.h>

#include <string>

#include "host/posix/path_split.h"

namespace {

// The returned name points into the path itself, so a caller needs no second buffer and must keep
// the path alive while using it.
TEST(SplitPath, GivesTheFolderAndTheName)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"/home/user/.config/Quelmark/Glimmerwing.reg", "/home/user/.config/Quelmark",
         "Glimmerwing.reg"},
        {"/file", "/", "file"},
        {"file", ".", "file"},
        {"a/b", "a", "b"},
        {"folder/", "folder", ""},
        {"/", "/", ""},
        {"", ".", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The filler text makes a call that leaves the buffer alone fail, as with "file", where
        // "." must be written.
        char folder[64] = "unchanged";
        const char* name = SplitPath(c.path, folder, sizeof folder);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(name, c.name);
        // For "a/b" the name must start at offset 3 - 1 = 2.
        EXPECT_EQ(name, c.path + std::string(c.path).size() - std::string(c.name).size());
    }
}

TEST(SplitPath, RefusesAFolderThatDoesNotFit)
{
    char folder[4] = "xyz";
    // Four bytes hold "abc" and its terminator, but "abcd" needs five; the refusal also empties
    // the buffer.
    EXPECT_EQ(SplitPath("abcd/name", folder, sizeof folder), nullptr);
    EXPECT_STREQ(folder, "");
    EXPECT_NE(SplitPath("abc/name", folder, sizeof folder), nullptr);
    EXPECT_STREQ(folder, "abc");
    char one[1];
    // Even the implied "." and the root "/" need two bytes.
    EXPECT_EQ(SplitPath("name", one, sizeof one), nullptr);
    EXPECT_EQ(SplitPath("/name", one, sizeof one), nullptr);
}

}  // namespace
