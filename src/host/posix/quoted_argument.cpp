// Cutting and cleaning an argument for an error line.
#include "host/posix/quoted_argument.h"

#include <cstring>

QuotedArgument QuoteArgument(const char* argument)
{
    QuotedArgument quoted{};
    if (argument == nullptr) return quoted;
    size_t n = 0;
    for (; argument[n] != '\0' && n < kQuotedArgumentLimit; ++n) {
        unsigned char c = static_cast<unsigned char>(argument[n]);
        quoted.text[n] = (c < 0x20 || c == 0x7f) ? '?' : argument[n];
    }
    if (argument[n] != '\0') {
        std::memcpy(quoted.text + n, "...", 3);
        n += 3;
    }
    quoted.text[n] = '\0';
    return quoted;
}
