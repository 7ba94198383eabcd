// Case-insensitive comparison of ASCII text, the one used for every name and option
// word the program reads (colour names, command-line words, the settings file's keys
// and value names). src/text is a bottom layer beside math, so every layer above may
// include it.
#pragma once

#include <cstddef>

// 'A'..'Z' to 'a'..'z'; every other byte unchanged (no locale).
inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The two texts are equal, ignoring ASCII case.
inline bool EqualIgnoringCase(const char* a, const char* b)
{
    while (*a != '\0' && LowerAscii(*a) == LowerAscii(*b)) {
        ++a;
        ++b;
    }
    return *a == '\0' && *b == '\0';
}

// The first length characters of a and b agree, ignoring ASCII case.
inline bool EqualIgnoringCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}
