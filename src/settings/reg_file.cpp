// The .reg grammar over text: reading one value and rewriting one value in place (see
// reg_file.h).
#include "settings/reg_file.h"

#include <cstdio>
#include <cstring>

#include "text/ascii_case.h"

const char kRegFreshText[] = "REGEDIT4\n\n";

namespace {

// LineOther takes blank lines, comments and malformed lines; lookups pass over them and
// RegSetDword copies them unchanged.
enum LineKind { LineOther, LineSection, LineValue };

// One logical line: a physical line, or a value whose hex data runs on over lines
// ending in a backslash.
struct Line {
    // All positions are byte offsets into the text. Each line begins where the one before ended,
    // so copying every [begin, end) in turn gives back the whole text.
    size_t begin;
    size_t end;         // one past the line's terminator
    // For continued hex data this lies in the final physical line, so [contentEnd, end) is just
    // one terminator.
    size_t contentEnd;  // end of the last physical line, before its terminator
    LineKind kind;
    // An unclosed section line matches no key, yet it still ends the section before it.
    bool keyClosed;  // a section line ending in ']'
    size_t keyBegin, keyEnd;
    bool defaultName;           // @=...
    size_t nameBegin, nameEnd;  // the name as written, escapes included
    size_t dataBegin;
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Trims blanks and line terminators from the right of [from, to).
size_t TrimRight(const char* t, size_t from, size_t to)
{
    while (to > from && (IsSpace(t[to - 1]) || t[to - 1] == '\r' || t[to - 1] == '\n')) {
        --to;
    }
    return to;
}

bool StartsWithNoCase(const char* t, size_t from, size_t to, const char* word)
{
    size_t length = std::strlen(word);
    // The length is compared first so that the word is never matched against bytes beyond `to`.
    if (to - from < length) {
        return false;
    }
    return EqualIgnoringCase(t + from, word, length);
}

// End of the physical line at pos (after its '\n'), and where its content ends.
size_t PhysicalEnd(const char* t, size_t n, size_t pos, size_t* contentEnd)
{
    // A last line without '\n' ends at n. The '\r' of a CRLF counts as part of the terminator, not
    // of the content.
    const void* newline = std::memchr(t + pos, '\n', n - pos);
    size_t i = newline ? static_cast<size_t>(static_cast<const char*>(newline) - t) : n;
    size_t c = i;
    if (c > pos && t[c - 1] == '\r') {
        --c;
    }
    *contentEnd = c;
    return i < n ? i + 1 : n;
}

// Expects t[i] to be '"' or '@' and the line's begin, end and contentEnd to be set already. On an
// early return the kind stays LineOther, and the name fields then mean nothing.
void ClassifyValue(const char* t, size_t n, size_t i, Line* line)
{
    size_t ce = line->contentEnd;
    size_t j = i + 1;
    if (t[i] == '@') {
        line->defaultName = true;
    } else {
        while (j < ce && t[j] != '"') {
            // An escape is stepped over as a pair, so in "a\"b" the middle quote does not end the
            // name. A backslash that is the last byte of the content counts alone, which keeps j
            // within ce.
            j += (t[j] == '\\' && j + 1 < ce) ? 2 : 1;
        }
        if (j >= ce) {
            return;  // unterminated name: just text
        }
        line->nameBegin = i + 1;
        line->nameEnd = j;
        ++j;
    }
    while (j < ce && IsSpace(t[j])) ++j;
    if (j >= ce || t[j] != '=') {
        return;
    }
    ++j;
    while (j < ce && IsSpace(t[j])) ++j;
    line->kind = LineValue;
    line->dataBegin = j;
    // Only hex data can continue; a string or dword line that ends in a backslash stays a single
    // line.
    if (!StartsWithNoCase(t, j, ce, "hex")) {
        return;
    }
    // Hex data runs on while a physical line ends in a backslash.
    size_t physicalBegin = line->begin;
    while (line->end < n) {
        size_t trimmed = TrimRight(t, physicalBegin, line->contentEnd);
        // A blank physical line ends the data. Testing for it first also keeps t[trimmed - 1] from
        // looking at the line before.
        if (trimmed == physicalBegin || t[trimmed - 1] != '\\') {
            break;
        }
        physicalBegin = line->end;
        line->end = PhysicalEnd(t, n, line->end, &line->contentEnd);
    }
}

// Callers walk the text by passing the previous line.end as pos. PhysicalEnd returns more than pos
// whenever pos < n, so the walk makes progress and ends at n.
bool ReadLine(const char* t, size_t n, size_t pos, Line* line)
{
    if (pos >= n) {
        return false;
    }
    *line = Line{};
    line->begin = pos;
    line->end = PhysicalEnd(t, n, pos, &line->contentEnd);
    line->kind = LineOther;
    size_t i = pos;
    size_t ce = line->contentEnd;
    while (i < ce && IsSpace(t[i])) ++i;
    if (i >= ce) {
        return true;
    }
    if (t[i] == '[') {
        line->kind = LineSection;
        size_t r = TrimRight(t, i + 1, ce);
        line->keyBegin = i + 1;
        // The last non-blank byte has to be the ']', so a key path may itself contain that
        // character. For "[A\B]  " the blanks are trimmed and the key is A\B.
        line->keyClosed = r > i + 1 && t[r - 1] == ']';
        line->keyEnd = line->keyClosed ? r - 1 : r;
    } else if (t[i] == '"' || t[i] == '@') {
        ClassifyValue(t, n, i, line);
    }
    return true;
}

bool IsKey(const char* t, const Line& line, const char* keyPath)
{
    if (line.kind != LineSection || !line.keyClosed) {
        return false;
    }
    size_t length = std::strlen(keyPath);
    if (line.keyEnd - line.keyBegin != length) {
        return false;
    }
    return EqualIgnoringCase(t + line.keyBegin, keyPath, length);
}

// Undoes the escapes while comparing, so the written name a\\b matches the wanted name a\b. The
// default value, written as @, is asked for with an empty name.
bool IsName(const char* t, const Line& line, const char* name)
{
    if (line.defaultName) {
        return name[0] == '\0';
    }
    const char* p = name;
    size_t j = line.nameBegin;
    while (j < line.nameEnd) {
        char c = t[j];
        if (c == '\\' && j + 1 < line.nameEnd) {
            c = t[j + 1];
            j += 2;
        } else {
            ++j;
        }
        // Testing for the end of the wanted name first rejects a longer written name and keeps p
        // from moving past the terminator.
        if (*p == '\0' || LowerAscii(c) != LowerAscii(*p)) {
            return false;
        }
        ++p;
    }
    return *p == '\0';
}

// Size counts every byte, but only the first four are kept, so data of any length needs no
// storage.
void PutByte(RegValueData* data, uint8_t byte)
{
    if (data->size < 4) {
        data->head[data->size] = byte;
    }
    ++data->size;
}

// Reads bytes of one or two hex digits separated by commas, with blanks, line ends and
// continuation backslashes allowed between them. "0a,1" gives the bytes 0A and 01. An empty list
// is found with size 0, and a trailing comma is accepted.
RegLookup DecodeHexList(const char* t, size_t j, size_t e, RegValueData* data)
{
    for (;;) {
        while (j < e && (IsSpace(t[j]) || t[j] == '\r' || t[j] == '\n' || t[j] == '\\')) ++j;
        if (j >= e) {
            return RegValueFound;
        }
        int high = HexDigit(t[j]);
        if (high < 0) {
            return RegValueUnparsable;
        }
        ++j;
        int byte = high;
        if (j < e && HexDigit(t[j]) >= 0) {
            byte = high * 16 + HexDigit(t[j]);
            ++j;
        }
        PutByte(data, static_cast<uint8_t>(byte));
        while (j < e && (IsSpace(t[j]) || t[j] == '\r' || t[j] == '\n' || t[j] == '\\')) ++j;
        if (j >= e) {
            return RegValueFound;
        }
        if (t[j] != ',') {
            return RegValueUnparsable;
        }
        ++j;
    }
}

RegLookup DecodeData(const char* t, const Line& line, RegValueData* data)
{
    *data = RegValueData{};
    size_t b = line.dataBegin;
    size_t e = TrimRight(t, b, line.end);
    if (e == b) {
        return RegValueUnparsable;
    }
    if (std::memchr(t + line.begin, '\0', line.end - line.begin) != nullptr) {
        return RegValueUnparsable;  // a NUL byte spoils its own line, and only that one
    }
    // A lone '-' deletes the value, so it reads as missing, not as unparsable.
    if (e - b == 1 && t[b] == '-') {
        return RegValueMissing;
    }
    if (t[b] == '"') {
        size_t j = b + 1;
        while (j < e && t[j] != '"') {
            char c = t[j];
            if (c == '\\' && j + 1 < e) {
                c = t[j + 1];
                j += 2;
            } else {
                ++j;
            }
            PutByte(data, static_cast<uint8_t>(c));
        }
        // The closing quote must be the last byte. If the loop ran out without finding one, j
        // equals e and the test fails as well.
        if (j + 1 != e) {
            return RegValueUnparsable;  // unterminated, or text after the closing quote
        }
        // The terminating NUL is counted, so "ab" has size 3.
        PutByte(data, 0);
        return RegValueFound;
    }
    if (StartsWithNoCase(t, b, e, "dword:")) {
        size_t j = b + 6;
        // The matched prefix guarantees e >= j. At most eight digits means the value cannot
        // overflow 32 bits.
        if (e - j < 1 || e - j > 8) {
            return RegValueUnparsable;
        }
        uint32_t value = 0;
        for (; j < e; ++j) {
            int digit = HexDigit(t[j]);
            if (digit < 0) {
                return RegValueUnparsable;
            }
            value = value * 16u + static_cast<uint32_t>(digit);
        }
        // Lowest byte first, as the registry stores a dword: dword:00000032 gives 32 00 00 00, the
        // same bytes as hex(4):32,00,00,00.
        for (int k = 0; k < 4; ++k) {
            PutByte(data, static_cast<uint8_t>(value >> (8 * k)));
        }
        return RegValueFound;
    }
    if (StartsWithNoCase(t, b, e, "hex")) {
        size_t j = b + 3;
        // The type number in hex(N) must be present and closed, but its value is not kept; the
        // result holds only the bytes.
        if (j < e && t[j] == '(') {
            ++j;
            size_t digits = j;
            while (j < e && HexDigit(t[j]) >= 0) ++j;
            if (j == digits || j >= e || t[j] != ')') {
                return RegValueUnparsable;
            }
            ++j;
        }
        if (j >= e || t[j] != ':') {
            return RegValueUnparsable;
        }
        return DecodeHexList(t, j + 1, e, data);
    }
    return RegValueUnparsable;
}

// The first line decides for the whole text; a text without any '\n' gets "\n".
const char* NewlineOf(const char* t, size_t n)
{
    const void* newline = std::memchr(t, '\n', n);
    if (newline != nullptr && newline != t && static_cast<const char*>(newline)[-1] == '\r') {
        return "\r\n";
    }
    return "\n";
}

int32_t AppendText(RegBuffer* out, const char* text)
{
    return RegBufferAppend(out, text, std::strlen(text));
}

// Writes no line terminator: RegSetDword either keeps the replaced line's own or adds one.
int32_t AppendValueLine(RegBuffer* out, const char* name, uint32_t value)
{
    int32_t failed = AppendText(out, "\"");
    for (const char* p = name; *p != '\0'; ++p) {
        // Quotes and backslashes are escaped so that IsName, which undoes the escapes, finds the
        // same name again.
        if (*p == '"' || *p == '\\') {
            failed |= AppendText(out, "\\");
        }
        failed |= RegBufferAppend(out, p, 1);
    }
    // The fixed part is 8 characters and the number always 8 digits, so 17 bytes with the NUL fit.
    char data[32];
    std::snprintf(data, sizeof data, "\"=dword:%08x", static_cast<unsigned>(value));
    return failed | AppendText(out, data);
}

bool EndsWithNewline(const RegBuffer* out)
{
    return out->size > 0 && out->data[out->size - 1] == '\n';
}

// True when the buffer's last line ends in a backslash, so that a following line
// would be read as part of it.
bool EndsWithContinuation(const RegBuffer* out)
{
    size_t end = out->size;
    if (end > 0 && out->data[end - 1] == '\n') --end;
    size_t begin = end;
    while (begin > 0 && out->data[begin - 1] != '\n') --begin;
    end = TrimRight(out->data, begin, end);
    return end > begin && out->data[end - 1] == '\\';
}

// True when the buffer ends in an empty line (or is empty).
bool EndsWithBlankLine(const RegBuffer* out)
{
    if (out->size == 0) {
        return true;
    }
    // Relies on the buffer already ending in '\n', which RegSetDword sees to just before. For
    // "a\r\n\r\n" the index steps back over the last CRLF and finds the '\n' of the line before.
    size_t i = out->size - 1;  // the final '\n'
    if (i > 0 && out->data[i - 1] == '\r') --i;
    return i == 0 || out->data[i - 1] == '\n';
}

}  // namespace

bool RegIsParsable(const char* text, size_t size)
{
    if (size == 0) {
        return false;
    }
    size_t pos = 0;
    // A byte-order mark is accepted here too, though text from RegDecodeFile has had one removed.
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        pos = 3;
    }
    size_t contentEnd = 0;
    PhysicalEnd(text, size, pos, &contentEnd);
    size_t end = TrimRight(text, pos, contentEnd);
    static const char* const headers[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};
    for (const char* header : headers) {
        size_t length = std::strlen(header);
        // The header must match exactly, case included, from the first byte; only blanks after it
        // are ignored.
        if (end - pos == length && std::memcmp(text + pos, header, length) == 0) {
            return true;
        }
    }
    return false;
}

bool RegIsBlank(const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (!IsSpace(text[i]) && text[i] != '\r' && text[i] != '\n') {
            return false;
        }
    }
    return true;
}

bool RegHasKey(const char* text, size_t size, const char* keyPath)
{
    Line line;
    for (size_t pos = 0; ReadLine(text, size, pos, &line); pos = line.end) {
        if (IsKey(text, line, keyPath)) {
            return true;
        }
    }
    return false;
}

// Goes through the whole text without stopping at a match, since a later assignment overrides an
// earlier one. With dword:00000005 followed by '-', the result ends as RegValueMissing.
RegLookup RegFindValue(const char* text, size_t size, const char* keyPath, const char* name,
                       RegValueData* data)
{
    RegLookup result = RegValueMissing;
    bool inKey = false;
    Line line;
    for (size_t pos = 0; ReadLine(text, size, pos, &line); pos = line.end) {
        if (line.kind == LineSection) {
            inKey = IsKey(text, line, keyPath);
        } else if (inKey && line.kind == LineValue && IsName(text, line, name)) {
            RegValueData found;
            result = DecodeData(text, line, &found);
            // *data is written only for a found value and a later failure does not clear it, so it
            // counts only when RegValueFound is returned.
            if (result == RegValueFound) {
                *data = found;
            }
        }
    }
    return result;
}

// The first pass finds out whether the value is assigned and where the key ends; only then is
// anything appended, in one of three ways.
int32_t RegSetDword(const char* text, size_t size, const char* keyPath, const char* name,
                    uint32_t value, RegBuffer* out)
{
    if (size == 0) {
        text = kRegFreshText;
        size = std::strlen(kRegFreshText);
    }
    const char* newline = NewlineOf(text, size);

    // Where the value goes: over its assignments, or after the key's last line.
    bool assigned = false;
    bool haveKey = false;
    size_t insertAt = 0;
    bool inKey = false;
    Line line;
    for (size_t pos = 0; ReadLine(text, size, pos, &line); pos = line.end) {
        if (line.kind == LineSection) {
            inKey = IsKey(text, line, keyPath);
            if (inKey) {
                haveKey = true;
                // Each further section of the key moves this on, so the last one wins. Until a
                // value line follows, the new line would go right under the section header.
                insertAt = line.end;
            }
        } else if (inKey && line.kind == LineValue) {
            // Only value lines move the position, so the new line lands above any blank lines or
            // comments that close the section.
            insertAt = line.end;
            assigned = assigned || IsName(text, line, name);
        }
    }

    int32_t failed = 0;
    if (assigned) {
        // The first pass may have ended inside the key; without this reset, lines before the first
        // section would count as belonging to it.
        inKey = false;
        for (size_t pos = 0; ReadLine(text, size, pos, &line); pos = line.end) {
            if (line.kind == LineSection) {
                inKey = IsKey(text, line, keyPath);
            }
            if (inKey && line.kind == LineValue && IsName(text, line, name)) {
                failed |= AppendValueLine(out, name, value);
                // Only the terminator of the old line is copied, so hex data over several lines
                // shrinks to one, and a last line without a newline stays without.
                failed |= RegBufferAppend(out, text + line.contentEnd, line.end - line.contentEnd);
            } else {
                failed |= RegBufferAppend(out, text + line.begin, line.end - line.begin);
            }
        }
    } else if (haveKey) {
        // The text is split at insertAt and both halves are copied unchanged around the new line.
        failed |= RegBufferAppend(out, text, insertAt);
        if (!EndsWithNewline(out)) {
            failed |= AppendText(out, newline);
        }
        if (EndsWithContinuation(out)) {
            // Hex data cut off by the end of the text would run on into the new line.
            failed |= AppendText(out, newline);
        }
        failed |= AppendValueLine(out, name, value);
        failed |= AppendText(out, newline);
        failed |= RegBufferAppend(out, text + insertAt, size - insertAt);
    } else {
        failed |= RegBufferAppend(out, text, size);
        if (!EndsWithNewline(out)) {
            failed |= AppendText(out, newline);
        }
        // Separates the new section by a blank line. A fresh text already ends in one, so its
        // section follows directly.
        if (!EndsWithBlankLine(out)) {
            failed |= AppendText(out, newline);
        }
        failed |= AppendText(out, "[");
        failed |= AppendText(out, keyPath);
        failed |= AppendText(out, "]");
        failed |= AppendText(out, newline);
        failed |= AppendValueLine(out, name, value);
        failed |= AppendText(out, newline);
    }
    // Failures are gathered, not acted on at once, so after a 1 *out may hold incomplete text and
    // must not be used as the result.
    return failed != 0 ? 1 : 0;
}
