// The user's home folder: $HOME, else the password database.
#include "host/posix/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

const char* HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
    return home != nullptr && home[0] == '/' ? home : nullptr;
}
