// A test's own temporary files (temp_files.h).
#include "temp_files.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// A nonzero return ends the nftw walk, so the first entry that can't be removed leaves the rest in
// place.
int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return std::remove(path); }

}  // namespace

std::string MakeTempFolder(const char* prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to /tmp.
    std::string pattern =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp fills in the X's in pattern's own buffer, so pattern then holds the folder's real
    // name.
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void RemoveTree(const std::string& folder)
{
    // FTW_DEPTH visits contents before their folder, which must be empty to be removed; FTW_PHYS
    // has links themselves removed, not their targets.
    if (!folder.empty()) nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that can't be opened lists as empty.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A missing file reads as an empty string, like an empty one.
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // Opening truncates, so earlier contents are replaced.
    std::ofstream out(path, std::ios::binary);
    out << text;
}
