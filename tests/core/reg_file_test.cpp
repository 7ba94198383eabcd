// The .reg reader and editor: what each data form reads as, which lines belong to the
// key, that an edit changes only the lines it must, and that a file in each of its
// forms (encoding, line ends) reads as text and is written back in that form.
#include <gtest/gtest.h>

#include <string>

#include "settings/reg_file.h"
#include "settings/reg_text_encoding.h"
#include "support/utf16_text.h"

namespace {

// Every lookup and edit below is made for this key. WithKey and several expected texts spell the
// same path out by hand, so a change here has to be made there too.
const char kKey[] = "HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing";

// Puts lines under the key after a header, a blank line and the section line. Nothing is added at
// the end: a caller that wants its last line closed passes the newline itself, and the edit cases
// use this to get a text whose last line has none.
std::string WithKey(const std::string& lines)
{
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n" + lines;
}

// Returns the text as RegSetDword leaves it, so that edits can be nested and compared as plain
// strings. A nonzero status is recorded as a failure but does not stop the test.
std::string Set(const std::string& text, const char* name, uint32_t value)
{
    RegBuffer out{};
    EXPECT_EQ(RegSetDword(text.data(), text.size(), kKey, name, value, &out), 0);
    // The size is passed explicitly because an edited text may hold NUL bytes, at which a plain
    // C-string copy would stop. The copy has to come before the buffer is freed.
    std::string result(out.data ? out.data : "", out.size);
    RegBufferFree(&out);
    return result;
}

// Each line stands alone under the key and is looked up as Quantity. A line that does not assign
// that name, or deletes it with "=-", reads as missing. An assignment to the name whose data is
// malformed reads as unparsable instead, so callers can tell the two apart.
TEST(RegFile, DataFormsAsTheRegistryHandsThemOut)
{
    // size is the length of the whole data and head its expected first bytes. A dword comes out
    // low byte first, so 00000035 gives 35 00 00 00, and a string counts its closing NUL, so "ab"
    // has size 3. Hex data keeps the length it was written with, even one byte or none.
    struct Case {
        const char* line;
        RegLookup lookup;
        size_t size;
        std::vector<uint8_t> head;
    } cases[] = {
        {"\"Quantity\"=dword:00000035", RegValueFound, 4, {0x35, 0, 0, 0}},
        {"\"Quantity\"=dword:FFFFFFFF", RegValueFound, 4, {0xff, 0xff, 0xff, 0xff}},
        {"\"quantity\" = DWORD:2a  ", RegValueFound, 4, {0x2a, 0, 0, 0}},
        {"\"Quantity\"=hex:05", RegValueFound, 1, {0x05}},
        {"\"Quantity\"=hex(4):35,00,00,00", RegValueFound, 4, {0x35, 0, 0, 0}},
        {"\"Quantity\"=hex(b):01,02,03,04,05,06,07,08", RegValueFound, 8, {1, 2, 3, 4}},
        {"\"Quantity\"=hex:", RegValueFound, 0, {}},
        {"\"Quantity\"=hex:01,\\\n  02,\\\r\n  03", RegValueFound, 3, {1, 2, 3}},
        {"\"Quantity\"=\"ab\"", RegValueFound, 3, {'a', 'b', 0}},
        {"\"Quantity\"=\"a\\\"\\\\\"", RegValueFound, 4, {'a', '"', '\\', 0}},
        {"\"Quantity\"=\"\"", RegValueFound, 1, {0}},
        {"\"Quantity\"=-", RegValueMissing, 0, {}},
        {"\"Quantity\"=dword:123456789", RegValueUnparsable, 0, {}},
        {"\"Quantity\"=dword:", RegValueUnparsable, 0, {}},
        {"\"Quantity\"=dword:12g4", RegValueUnparsable, 0, {}},
        {"\"Quantity\"=hex:1,234", RegValueUnparsable, 0, {}},
        {"\"Quantity\"=hex(:01", RegValueUnparsable, 0, {}},
        {"\"Quantity\"=\"open", RegValueUnparsable, 0, {}},
        {"\"Quantity\"=\"a\" b", RegValueUnparsable, 0, {}},
        {"\"Quantity\"=", RegValueUnparsable, 0, {}},
        {"\"Quantity\"=qword:5", RegValueUnparsable, 0, {}},
        {"\"Quantity\"", RegValueMissing, 0, {}},
        {"\"Quantity2\"=dword:00000001", RegValueMissing, 0, {}},
        {"Quantity=dword:00000001", RegValueMissing, 0, {}},
    };
    for (const Case& c : cases) {
        std::string text = WithKey(std::string(c.line) + "\n");
        RegValueData data{};
        SCOPED_TRACE(c.line);
        // A wrong lookup ends the whole test here, since the checks on data below mean something
        // only for the expected result.
        ASSERT_EQ(RegFindValue(text.data(), text.size(), kKey, "Quantity", &data), c.lookup);
        if (c.lookup == RegValueFound) {
            EXPECT_EQ(data.size, c.size);
            // Only as many bytes as the case lists are compared: the hex(b) case has size 8 but
            // names its first four bytes.
            EXPECT_EQ(std::vector<uint8_t>(data.head, data.head + c.head.size()), c.head);
        }
    }
}

TEST(RegFile, OnlyTheKeysOwnSectionsCountAndTheLastAssignmentWins)
{
    // The Color values differ so that the result tells which line was taken: 5, the last one in a
    // section of the key itself. Glow stands only in a comment and under another key, so it has to
    // be missing.
    const std::string text =
        "REGEDIT4\n"
        "\"Color\"=dword:00000001\n"  // before any section
        "[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing\\Sub]\n"
        "\"Color\"=dword:00000002\n"
        "[hkey_current_user\\software\\quelmark\\glimmerwing]\n"  // case does not matter
        "\"Color\"=dword:00000003\n"
        "[-HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n"
        "\"Color\"=dword:00000004\n"
        "[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n"
        "\"Color\"=dword:00000005\n"
        "; \"Glow\"=dword:00000009\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"Glow\"=dword:00000001\n";
    RegValueData data{};
    ASSERT_EQ(RegFindValue(text.data(), text.size(), kKey, "Color", &data), RegValueFound);
    EXPECT_EQ(data.head[0], 5);
    EXPECT_EQ(RegFindValue(text.data(), text.size(), kKey, "Glow", &data), RegValueMissing);
    EXPECT_TRUE(RegHasKey(text.data(), text.size(), kKey));
    // A parent key does not count as the key, although its path is the beginning of the key's
    // path.
    const std::string other = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark]\n";
    EXPECT_FALSE(RegHasKey(other.data(), other.size(), kKey));

    // A later deletion wins over an earlier value; a later value over a deletion.
    std::string deleted = WithKey("\"Glow\"=dword:00000001\n\"Glow\"=-\n");
    EXPECT_EQ(RegFindValue(deleted.data(), deleted.size(), kKey, "Glow", &data), RegValueMissing);
    // The last assignment decides even when its data cannot be read; the lookup does not fall back
    // to the good value before it.
    std::string bad = WithKey("\"Glow\"=dword:00000001\n\"Glow\"=dword:xyz\n");
    EXPECT_EQ(RegFindValue(bad.data(), bad.size(), kKey, "Glow", &data), RegValueUnparsable);
}

// A text can be neither parsable nor blank, such as one with a header in lower case or with no
// header at all. A text with nothing but white space is blank and still not parsable. Trailing
// spaces, a CR or a missing newline after the header do no harm.
TEST(RegFile, Headers)
{
    struct Case {
        // A std::string rather than a C string, so that the cases with an explicit length keep
        // their NUL: "REGEDIT4\n\0\n" is 11 bytes, and a copy up to the first NUL would lose the
        // last two.
        std::string text;
        bool parsable;
        bool blank;
    } cases[] = {
        {"REGEDIT4\n", true, false},
        {"REGEDIT4", true, false},
        {"REGEDIT4  \r\n[x]\r\n", true, false},
        {"\xEF\xBB\xBFWindows Registry Editor Version 5.00\n", true, false},
        {"regedit4\n", false, false},
        {"REGEDIT5\n", false, false},
        {std::string("REGEDIT4\n\0\n", 11), true, false},  // a NUL spoils only its line
        {std::string("REGEDIT4\0\n", 10), false, false},
        {"\xFF\xFEW\0i\0n\0", false, false},  // UTF-16 is read only once decoded
        {"", false, true},
        {" \n\r\n\t", false, true},
        {"[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RegIsParsable(c.text.data(), c.text.size()), c.parsable);
        EXPECT_EQ(RegIsBlank(c.text.data(), c.text.size()), c.blank);
    }
}

// Sets Quantity to 0x35 in each text and compares the whole result, so a byte changed elsewhere
// fails too. A replaced line takes the caller's spelling of the name, and a multi-line hex value
// is replaced together with its continuation lines.
TEST(RegFile, EditsChangeOnlyTheirOwnLines)
{
    // In the case of the cut-off hex data the last line ends in a backslash, which would make the
    // next line part of the data. The edit therefore leaves an empty line between the two, so that
    // the new assignment stands on its own. Added lines take the line ends of the text, as the
    // CRLF case with a new section shows; an empty text gets LF.
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"fresh file", "",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n"
         "\"Quantity\"=dword:00000035\n"},
        {"replaced in place, every other byte kept",
         WithKey("; note\n\"Before\"=\"x\"\n\"Quantity\"=hex:01,\\\n  02\n\"After\"=dword:1\n"),
         WithKey("; note\n\"Before\"=\"x\"\n\"Quantity\"=dword:00000035\n\"After\"=dword:1\n")},
        {"every assignment replaced", WithKey("\"quantity\"=dword:00000001\n\"Quantity\"=-\n"),
         WithKey("\"Quantity\"=dword:00000035\n\"Quantity\"=dword:00000035\n")},
        {"added after the key's last value, before blank lines",
         WithKey("\"Color\"=dword:00000002\n\n[HKEY_CURRENT_USER\\Other]\n\"Quantity\"=dword:9\n"),
         WithKey("\"Color\"=dword:00000002\n\"Quantity\"=dword:00000035\n\n"
                 "[HKEY_CURRENT_USER\\Other]\n\"Quantity\"=dword:9\n")},
        {"added to a last line without a newline", WithKey("\"Color\"=dword:00000002"),
         WithKey("\"Color\"=dword:00000002\n\"Quantity\"=dword:00000035\n")},
        {"new section after other keys",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n\"A\"=dword:00000001",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n\"A\"=dword:00000001\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n\"Quantity\"=dword:00000035\r\n"},
        {"hex data cut off by the end of the text", WithKey("\"A\"=hex:01,\\"),
         WithKey("\"A\"=hex:01,\\\n\n\"Quantity\"=dword:00000035\n")},
        {"CRLF kept on a replaced line",
         "REGEDIT4\r\n[" + std::string(kKey) + "]\r\n\"Quantity\"=dword:1\r\n",
         "REGEDIT4\r\n[" + std::string(kKey) + "]\r\n\"Quantity\"=dword:00000035\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string after = Set(c.before, "Quantity", 0x35);
        EXPECT_EQ(after, c.after);
        RegValueData data{};
        // Reading the value back shows that the reader takes the new line as an assignment of this
        // key, and not, for example, as the continuation of the line before it.
        ASSERT_EQ(RegFindValue(after.data(), after.size(), kKey, "Quantity", &data), RegValueFound);
        EXPECT_EQ(data.head[0], 0x35);
    }
}

TEST(RegFile, ANulByteSpoilsOnlyItsOwnLine)
{
    using namespace std::string_literals;
    // The s suffix applies to the joined literals as a whole, so the bytes after the NUL in the
    // comment line are kept.
    const std::string head =
        "REGEDIT4\n; a comment with a \0 in it\n["s + kKey + "]\n\"Color\"=dword:00000002\n";
    const std::string glow = "\"Glow\"=\"o\0n\"\n"s;
    const std::string quantity = "\"Quantity\"=dword:00000011\n";
    // The damaged section line still has to end the section before it. If it were skipped
    // altogether, Color=5 would fall under the key and win as the last assignment, and the lookup
    // below would give 5 instead of 2.
    const std::string tail = "["s + kKey + "]\0\n\"Color\"=dword:00000005\n"s;
    // The text is put together from named parts so that the expected result of an edit can be
    // written as the same parts with just one of them exchanged.
    const std::string text = head + glow + quantity + tail;
    ASSERT_TRUE(RegIsParsable(text.data(), text.size()));
    struct Lookup {
        const char* name;
        RegLookup lookup;
        uint8_t value;
    } lookups[] = {
        {"Color", RegValueFound, 2},      // the section line with a NUL names no key
        {"Glow", RegValueUnparsable, 0},  // its only assignment holds a NUL
        {"Quantity", RegValueFound, 0x11},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.name);
        RegValueData data{};
        ASSERT_EQ(RegFindValue(text.data(), text.size(), kKey, l.name, &data), l.lookup);
        if (l.lookup == RegValueFound) {
            EXPECT_EQ(data.head[0], l.value);
        }
    }
    EXPECT_EQ(Set(text, "Quantity", 0x35), head + glow + "\"Quantity\"=dword:00000035\n" + tail);
    // The Glow line cannot be read, yet it is still recognised as Glow's assignment: the edit
    // replaces it in place instead of adding a second one.
    EXPECT_EQ(Set(text, "Glow", 1), head + "\"Glow\"=dword:00000001\n" + quantity + tail);
}

// Returns the file's bytes as text and fills form with the encoding and line ends that Encode
// needs to turn the text back into the same bytes.
std::string Decode(const std::string& bytes, RegFileForm* form)
{
    RegBuffer text{};
    EXPECT_EQ(RegDecodeFile(bytes.data(), bytes.size(), form, &text), 0);
    std::string result(text.data ? text.data : "", text.size);
    RegBufferFree(&text);
    return result;
}

// The counterpart of Decode: form decides the encoding, the byte-order mark and whether line ends
// are written as CR.
std::string Encode(const std::string& text, RegFileForm form)
{
    RegBuffer bytes{};
    EXPECT_EQ(RegEncodeFile(text.data(), text.size(), form, &bytes), 0);
    std::string result(bytes.data ? bytes.data : "", bytes.size);
    RegBufferFree(&bytes);
    return result;
}

// Every form a file comes in: read as text, its Quantity found, written back byte for
// byte when unchanged, and an edit written in the file's own encoding and line ends.
TEST(RegFile, FileFormsReadAndComeBackTheSame)
{
    const std::string crlf = "Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(kKey) +
                             "]\r\n\"Quantity\"=dword:00000011\r\n\"Glow\"=dword:00000000\r\n";
    const std::string crlfAfter = "Windows Registry Editor Version 5.00\r\n\r\n[" +
                                  std::string(kKey) +
                                  "]\r\n\"Quantity\"=dword:00000035\r\n\"Glow\"=dword:00000000\r\n";
    // This text has no Quantity, so its edit adds a line after Glow, while the CRLF text has one
    // that is replaced. Both kinds of edit are thus tried in UTF-8 and in UTF-16.
    const std::string cr = "REGEDIT4\r\r[" + std::string(kKey) + "]\r\"Glow\"=dword:00000000\r";
    const std::string crAfter = "REGEDIT4\r\r[" + std::string(kKey) +
                                "]\r\"Glow\"=dword:00000000\r\"Quantity\"=dword:00000035\r";
    // CR line ends are read as LF and remembered in the form's second field. CRLF stays in the
    // text as it is, with that field false.
    const std::string crText = "REGEDIT4\n\n[" + std::string(kKey) + "]\n\"Glow\"=dword:00000000\n";
    struct Case {
        const char* name;
        std::string bytes;
        RegFileForm form;
        std::string text;  // as read
        bool quantityFound;
        std::string afterEdit;  // the bytes once Quantity is set to 0x35
    } cases[] = {
        {"regedit's export: UTF-16LE, CRLF",
         Utf16(crlf),
         {RegUtf16Le, false},
         crlf,
         true,
         Utf16(crlfAfter)},
        {"UTF-16LE with CR line ends",
         Utf16(cr),
         {RegUtf16Le, true},
         crText,
         false,
         Utf16(crAfter)},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF" + crlf,
         {RegUtf8Bom, false},
         crlf,
         true,
         "\xEF\xBB\xBF" + crlfAfter},
        {"UTF-8 with CR line ends", cr, {RegUtf8, true}, crText, false, crAfter},
        {"UTF-8 with CRLF", crlf, {RegUtf8, false}, crlf, true, crlfAfter},
        {"CR inside lines that end in LF is not a line end",
         WithKey("; a\rb\n\"Quantity\"=dword:1\n\"Glow\"=dword:0\n"),
         {RegUtf8, false},
         WithKey("; a\rb\n\"Quantity\"=dword:1\n\"Glow\"=dword:0\n"),
         true,
         WithKey("; a\rb\n\"Quantity\"=dword:00000035\n\"Glow\"=dword:0\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegFileForm form{};
        const std::string text = Decode(c.bytes, &form);
        EXPECT_EQ(form.encoding, c.form.encoding);
        EXPECT_EQ(form.crLineEnds, c.form.crLineEnds);
        EXPECT_EQ(text, c.text);
        ASSERT_TRUE(RegIsParsable(text.data(), text.size()));
        RegValueData data{};
        EXPECT_EQ(RegFindValue(text.data(), text.size(), kKey, "Glow", &data), RegValueFound);
        EXPECT_EQ(RegFindValue(text.data(), text.size(), kKey, "Quantity", &data) == RegValueFound,
                  c.quantityFound);
        // The text carries neither the byte-order mark nor the CR line ends, so this holds only if
        // the form has kept them.
        EXPECT_EQ(Encode(text, form), c.bytes);
        // The edit itself works on the decoded text and knows nothing of the encoding; the form
        // alone brings the added or replaced line into the file's own form.
        EXPECT_EQ(Encode(Set(text, "Quantity", 0x35), form), c.afterEdit);
    }
}

// What is not plain ASCII in UTF-16: characters beyond 16 bits, lone surrogates and NUL
// units come back exactly; an odd number of bytes is not decoded at all.
TEST(RegFile, Utf16BeyondAsciiComesBackExactly)
{
    using namespace std::string_literals;
    std::string bytes = Utf16("REGEDIT4\r\n; ");
    // The lone low surrogate stands before the high one on purpose: in the other order the two
    // would make a valid pair and be read as one character.
    bytes +=
        "\xE9\x00"s          // U+00E9
        "\xAC\x20"s          // U+20AC
        "\x3D\xD8\x8B\xDE"s  // U+1F68B, a surrogate pair
        "\x00\xDC"s          // a lone low surrogate
        "\x00\xD8"s          // a lone high surrogate
        "\x00\x00"s;         // NUL
    // The first two bytes of the second piece, its byte-order mark, are dropped, because the mark
    // belongs only at the start of the file.
    bytes += Utf16("\r\n[" + std::string(kKey) + "]\r\n\"Color\"=dword:00000002\r\n").substr(2);
    RegFileForm form{};
    const std::string text = Decode(bytes, &form);
    EXPECT_EQ(form.encoding, RegUtf16Le);
    // Each lone surrogate becomes three bytes of its own, DC00 as ED B0 80 and D800 as ED A0 80,
    // while the pair becomes one character of four bytes. This keeps them distinct, so that
    // encoding can restore the same units.
    EXPECT_NE(text.find("; \xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x8B\xED\xB0\x80\xED\xA0\x80\0\r\n"s),
              std::string::npos);
    EXPECT_EQ(Encode(text, form), bytes);
    RegValueData data{};
    ASSERT_EQ(RegFindValue(text.data(), text.size(), kKey, "Color", &data), RegValueFound);
    EXPECT_EQ(data.head[0], 2);

    // One extra byte makes the length odd. Decode still succeeds but hands the bytes back
    // unchanged and reports UTF-8, and the header check then refuses them.
    const std::string odd = Utf16("REGEDIT4\r\n") + "x";
    EXPECT_EQ(Decode(odd, &form), odd);
    EXPECT_EQ(form.encoding, RegUtf8);
    EXPECT_FALSE(RegIsParsable(odd.data(), odd.size()));
}

TEST(RegFile, ThreeWritesGiveTheUsualFile)
{
    // The innermost call runs first, so the values are added in the order Quantity, Color, Glow,
    // each after the last one. The decimal 50 is written as hexadecimal 00000032.
    std::string text = Set(Set(Set("", "Quantity", 50), "Color", 6), "Glow", 1);
    EXPECT_EQ(text,
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n"
              "\"Quantity\"=dword:00000032\n\"Color\"=dword:00000006\n\"Glow\"=dword:00000001\n");
    // Writing the value that is already there leaves the text the same byte for byte.
    EXPECT_EQ(Set(text, "Color", 6), text);
}

}  // namespace
