// A whole decimal number read from a command-line value: digits only (leading zeros
// allowed), no sign, no space, at most a given limit. The one reader of such values,
// for the saver's option words and the idle launcher's alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Returns 0 with *number set, or 1 when text is not such a number up to limit.
inline int32_t ParseWholeNumber(const char* text, uint32_t limit, uint32_t* number)
{
    size_t digits = std::strspn(text, "0123456789");
    if (digits == 0 || text[digits] != '\0') return 1;
    uint64_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > limit) return 1;  // checked per digit, so it cannot wrap
    }
    *number = static_cast<uint32_t>(value);
    return 0;
}
