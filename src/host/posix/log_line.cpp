// The stderr logger: "name: text\n" assembled in one buffer, written with one call.
#include "host/posix/log_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

void LogLine(const char* format, ...)
{
    char line[16384];  // room for a file path of any length the system allows
    int prefix = std::snprintf(line, sizeof line, "%s: ", program_invocation_short_name);
    if (prefix < 0) return;
    size_t used =
        static_cast<size_t>(prefix) < sizeof line ? static_cast<size_t>(prefix) : sizeof line - 1;
    va_list arguments;
    va_start(arguments, format);
    int text = std::vsnprintf(line + used, sizeof line - used, format, arguments);
    va_end(arguments);
    if (text > 0) used += static_cast<size_t>(text);
    if (used > sizeof line - 2) used = sizeof line - 2;  // a cut line still ends its line
    line[used++] = '\n';
    std::fflush(stdout);
    ssize_t ignored = write(STDERR_FILENO, line, used);
    (void)ignored;
}

void LogLineSafely(const char* text)
{
    char line[1024];
    size_t used = 0;
    for (const char* part : {static_cast<const char*>(program_invocation_short_name), ": ", text}) {
        for (; *part != '\0' && used < sizeof line - 1; ++part) line[used++] = *part;
    }
    line[used++] = '\n';
    ssize_t ignored = write(STDERR_FILENO, line, used);
    (void)ignored;
}
