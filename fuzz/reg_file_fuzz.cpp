// Fuzz target: arbitrary bytes as a settings file. Turning them into text and back
// must give the same bytes; reading must not crash or hang; writing a value into any
// text the store would keep must give text in which that value reads back, every other
// value reads as before, and the text grows no more than linearly; the edited text
// written in the file's form must read back as the same text in the same form.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "settings/reg_file.h"
#include "settings/reg_text_encoding.h"

namespace {

const char kKey[] = "HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing";
const char* const kNames[] = {"Quantity", "Color", "Glow", "", "Other"};
constexpr int kNameCount = 5;

void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

// The bytes of text in form, read back: the same text in the same form.
void RequireSameThroughFile(const RegBuffer& text, RegFileForm form)
{
    RegBuffer bytes{};
    RegBuffer again{};
    RegFileForm againForm{};
    if (RegEncodeFile(text.data, text.size, form, &bytes) == 0 &&
        RegDecodeFile(bytes.data, bytes.size, &againForm, &again) == 0) {
        Require(againForm.encoding == form.encoding && againForm.crLineEnds == form.crLineEnds);
        Require(again.size == text.size &&
                (text.size == 0 || std::memcmp(again.data, text.data, text.size) == 0));
    }
    RegBufferFree(&bytes);
    RegBufferFree(&again);
}

bool SameLookup(RegLookup a, const RegValueData& da, RegLookup b, const RegValueData& db)
{
    if (a != b) return false;
    if (a != RegValueFound) return true;
    size_t head = da.size < 4 ? da.size : 4;
    return da.size == db.size && std::memcmp(da.head, db.head, head) == 0;
}

// Checks what the store would do with the text of a file read in form.
int CheckText(const char* text, size_t size, RegFileForm form)
{
    const uint8_t* data = reinterpret_cast<const uint8_t*>(text);
    bool parsable = RegIsParsable(text, size);
    bool blank = RegIsBlank(text, size);
    RegHasKey(text, size, kKey);
    RegLookup before[kNameCount];
    RegValueData beforeData[kNameCount] = {};
    for (int i = 0; i < kNameCount; ++i) {
        before[i] = RegFindValue(text, size, kKey, kNames[i], &beforeData[i]);
    }
    if (!parsable && !blank) {
        return 0;  // the store starts a fresh file and keeps this one as a backup
    }
    if (blank) {
        size = 0;
    }

    uint32_t value = size > 0 ? data[0] * 0x01010101u : 0x35u;
    for (int set = 0; set < 3; ++set) {
        RegBuffer out{};
        if (RegSetDword(text, size, kKey, kNames[set], value, &out) != 0) {
            RegBufferFree(&out);
            return 0;
        }
        // Each replaced assignment is at least 12 bytes and becomes at most 27.
        Require(out.size <= 3 * size + 200);
        Require(RegIsParsable(out.data, out.size));
        Require(RegHasKey(out.data, out.size, kKey));
        RegValueData got{};
        Require(RegFindValue(out.data, out.size, kKey, kNames[set], &got) == RegValueFound);
        Require(got.size == 4);
        Require((got.head[0] | got.head[1] << 8 | got.head[2] << 16 |
                 static_cast<uint32_t>(got.head[3]) << 24) == value);
        RequireSameThroughFile(out, size > 0 ? form : RegFileForm{});
        if (size > 0) {
            for (int i = 0; i < kNameCount; ++i) {
                if (i == set) continue;
                RegValueData after{};
                RegLookup lookup = RegFindValue(out.data, out.size, kKey, kNames[i], &after);
                Require(SameLookup(before[i], beforeData[i], lookup, after));
            }
            // Writing the same value again changes nothing.
            RegBuffer again{};
            if (RegSetDword(out.data, out.size, kKey, kNames[set], value, &again) == 0) {
                Require(again.size == out.size && std::memcmp(again.data, out.data, out.size) == 0);
            }
            RegBufferFree(&again);
        }
        RegBufferFree(&out);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    RegBuffer text{};
    RegFileForm form{};
    if (RegDecodeFile(bytes, size, &form, &text) != 0) {
        RegBufferFree(&text);
        return 0;
    }
    RegBuffer encoded{};
    if (RegEncodeFile(text.data, text.size, form, &encoded) == 0) {
        Require(encoded.size == size && (size == 0 || std::memcmp(encoded.data, bytes, size) == 0));
    }
    RegBufferFree(&encoded);
    int result = CheckText(text.data != nullptr ? text.data : "", text.size, form);
    RegBufferFree(&text);
    return result;
}
