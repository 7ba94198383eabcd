// A settings file's bytes as text and back: UTF-8, with or without a byte-order mark, or
// UTF-16LE with its mark (as regedit exports), with line ends LF, CRLF or CR alone. The
// .reg grammar (reg_file.h) then works on UTF-8 text with LF or CRLF line ends. Pure
// functions over bytes, no files, so they can be fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/reg_buffer.h"

// The form a file's text was read in, so that a save writes it back the same way.
enum RegEncoding : int32_t {
    RegUtf8 = 0,     // no byte-order mark
    RegUtf8Bom = 1,  // EF BB BF first
    RegUtf16Le = 2,  // FF FE first, then 16-bit little-endian units
};
struct RegFileForm {
    RegEncoding encoding;
    bool crLineEnds;  // lines end in CR alone (the text has LF in their place)
};

// Appends to *text the file's bytes as text: without the byte-order mark, UTF-16LE as
// UTF-8 (a lone surrogate as its own three bytes, so that nothing is lost), and with LF
// for each CR when the file has CR and no LF at all. *form says how the bytes were.
// UTF-16LE of an odd number of bytes is kept as it is (form RegUtf8: it is not a .reg
// text). Returns 0, or 1 when storage cannot be allocated.
int32_t RegDecodeFile(const char* bytes, size_t size, RegFileForm* form, RegBuffer* text);
// Appends to *bytes the text in the given form: for a text that RegDecodeFile gave,
// exactly the bytes it was given, and the same for any text edited with RegSetDword.
// Returns 0, or 1 when storage cannot be allocated.
int32_t RegEncodeFile(const char* text, size_t size, RegFileForm form, RegBuffer* bytes);
