// Cutting and cleaning an argument for an error line.
#include "host/posix/quoted_argument.h"

#include <cstring>

namespace {

char Cleaned(char c)
{
    // Where char is signed, UTF-8 bytes would be negative, compare below 0x20 and become '?'.
    unsigned char byte = static_cast<unsigned char>(c);
    return (byte < 0x20 || byte == 0x7f) ? '?' : c;
}

}  // namespace

QuotedArgument QuoteArgument(const char* argument)
{
    QuotedArgument quoted{};
    if (argument == nullptr) return quoted;
    size_t n = 0;
    for (; argument[n] != '\0' && n < kQuotedArgumentLimit; ++n) {
        quoted.text[n] = Cleaned(argument[n]);
    }
    // Text left over means a cut: 41 characters give 40 and "...", with the NUL at index 43, the
    // last.
    if (argument[n] != '\0') {
        std::memcpy(quoted.text + n, "...", 3);
        n += 3;
    }
    quoted.text[n] = '\0';
    return quoted;
}

void CleanArgumentInto(const char* text, char* out, size_t outSize)
{
    if (outSize == 0) return;
    size_t n = 0;
    // One byte stays free for the NUL: outSize 8 takes at most 7 characters.
    for (; text != nullptr && text[n] != '\0' && n + 1 < outSize; ++n) {
        out[n] = Cleaned(text[n]);
    }
    out[n] = '\0';
}
