// Test text in the form regedit exports: ASCII as UTF-16LE with its byte-order mark.
#pragma once

#include <string>

inline std::string Utf16(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}
