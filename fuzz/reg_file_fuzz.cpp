// Fuzz target: arbitrary bytes as a settings file. Reading must not crash or hang;
// writing a value into any text the store would keep must give text in which that
// value reads back, every other value reads as before, and the text grows no more than
// linearly.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "settings/reg_file.h"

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

bool SameLookup(RegLookup a, const RegValueData& da, RegLookup b, const RegValueData& db)
{
    if (a != b) return false;
    if (a != RegValueFound) return true;
    size_t head = da.size < 4 ? da.size : 4;
    return da.size == db.size && std::memcmp(da.head, db.head, head) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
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
