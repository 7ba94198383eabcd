// The .reg grammar (the registry's export format), as the Linux settings store keeps
// it: finding one value of one key, and rewriting one value while every other byte of
// the text stays as it was. It works on the text RegDecodeFile gives from a file's
// bytes (reg_text_encoding.h); pure functions over bytes, no files, so they can be fuzzed.
//
// What is understood: a header line "REGEDIT4" or "Windows Registry Editor Version
// 5.00" (an optional UTF-8 byte-order mark before it), sections "[KEY\PATH]" (compared without
// regard to case, as the registry does), value lines "Name"=DATA or @=DATA with DATA
// one of dword:XXXXXXXX, hex:aa,bb,..., hex(N):aa,..., "string" or - (deleted), and
// hex data continued over lines ending in a backslash. Anything else is kept as text.
// A NUL byte spoils only its own line: a value line holding one is unparsable, a
// section line holding one names no key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/reg_buffer.h"

// True when the text starts with a .reg header line.
bool RegIsParsable(const char* text, size_t size);
// True when the text holds nothing but white space (a file that was only created).
bool RegIsBlank(const char* text, size_t size);
// True when the text has at least one section for keyPath.
bool RegHasKey(const char* text, size_t size, const char* keyPath);

enum RegLookup : int32_t {
    RegValueMissing = 0,     // no assignment, or the last one deletes the value
    RegValueUnparsable = 1,  // the last assignment's data is not understood
    RegValueFound = 2,
};

// A value's data as the registry would hand it out: its length in bytes and its first
// four bytes (a string counts its terminating NUL, as the registry stores it).
struct RegValueData {
    size_t size;
    uint8_t head[4];
};

// Looks the value up in every section of keyPath; the last assignment wins, as when
// the file is imported.
RegLookup RegFindValue(const char* text, size_t size, const char* keyPath, const char* name,
                       RegValueData* data);

// Appends to *out the text with value `name` of keyPath set to dword `value`: every
// assignment of that name in the key's sections is replaced in place; without one, the
// line goes after the last line of the key's last section; without a section, a new
// one is added at the end. Lines keep the text's own line ending. Returns 0, or 1 when
// storage cannot be allocated. `text` must be parsable, or empty for a fresh file.
int32_t RegSetDword(const char* text, size_t size, const char* keyPath, const char* name,
                    uint32_t value, RegBuffer* out);

// The start of a fresh file: the REGEDIT4 header and a blank line.
extern const char kRegFreshText[];
