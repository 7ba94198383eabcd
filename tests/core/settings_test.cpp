// The quantity's percent scale; LoadSettings and SaveSettings over the in-memory store:
// defaults, ranges, the byte rules for odd values, the read and write order, and the
// round trip; and the one-run overrides laid over loaded settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "color/color_scheme.h"
#include "settings/settings.h"
#include "settings/settings_overrides.h"
#include "support/fake_store.h"

namespace {

// The one conversion the store, the dialog and the command line share, at its edges.
TEST(QuantityPercent, EdgesOfBothDirections)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The result is rounded but not limited to 0..100. It is held only at the ends of int32_t: 3e7
    // times 100 is 3e9, above 2147483647, and so gives INT32_MAX.
    struct ToPercent {
        float quantity;
        int32_t percent;
    } toPercent[] = {
        {0.0f, 0},         {1.0f, 100},
        {0.53f, 53},       {0.125f, 13},  // 12.5: halves away from zero, not to even
        {-0.125f, -13},    {0.004f, 0},
        {0.996f, 100},     {1.5f, 150},  // above 1: kept, for the reader to refuse
        {-0.5f, -50},      {nan, 50},    // NaN: the default's
        {inf, INT32_MAX},  {-inf, INT32_MIN},
        {3e7f, INT32_MAX}, {-3e7f, INT32_MIN},
    };
    for (const ToPercent& c : toPercent) {
        EXPECT_EQ(PercentFromQuantity(c.quantity), c.percent) << c.quantity;
    }
    struct FromPercent {
        // 64 bits wide so that a stored dword of 0xffffffff arrives as 4294967295 and not as -1.
        // Either is outside 0..100 and gives the default 0.5; out-of-range values are not moved to
        // the nearest end.
        int64_t percent;
        float quantity;
    } fromPercent[] = {
        {0, 0.0f},         {100, 1.0f},       {7, static_cast<float>(7 / 100.0)},
        {-1, 0.5f},        {101, 0.5f},       {0xffffffff, 0.5f},  // a dword of -1
        {INT32_MIN, 0.5f}, {INT64_MAX, 0.5f},
    };
    for (const FromPercent& c : fromPercent) {
        EXPECT_EQ(QuantityFromPercent(c.percent), c.quantity) << c.percent;
    }
    // Most hundredths have no exact float form, so the way back must round to the nearest percent:
    // cutting off a product just below a whole number would lose one.
    for (int32_t percent = 0; percent <= kQuantityPercentMax; ++percent) {
        EXPECT_EQ(PercentFromQuantity(QuantityFromPercent(percent)), percent);
    }
}

class SettingsStore : public ::testing::Test {
protected:
    // The fake store is shared by all tests of the process, so each one starts by emptying it.
    // Tests that loop over cases reset it again for each case.
    void SetUp() override { FakeStoreReset(); }
};

// Size and speed have no stored value; a load has to fill them in as well.
void ExpectDefaults(const Settings& s)
{
    EXPECT_FLOAT_EQ(s.quantity, 0.5f);
    EXPECT_EQ(s.colorScheme, 6);
    EXPECT_TRUE(s.glow);
    EXPECT_EQ(s.size, 4.0f);
    EXPECT_EQ(s.speed, 10.0f);
}

TEST_F(SettingsStore, DefaultsWithoutKeyOrWhenKeyCannotBeOpened)
{
    // Zeroed first, so the defaults checked below can only have come from LoadSettings.
    Settings s{};
    LoadSettings(&s);
    ExpectDefaults(s);
    EXPECT_EQ(FakeStoreLog(), "read;");

    // A value other than the default is stored before opening is made to fail, so a load that
    // still got at the store would show as 0.1.
    FakeStorePutDword("Quantity", 10);
    FakeStoreFailOpenForRead(true);
    Settings t{};
    LoadSettings(&t);
    ExpectDefaults(t);

    Settings d = DefaultSettings();
    ExpectDefaults(d);
}

TEST_F(SettingsStore, ReadsInOrderAndClosesTheKey)
{
    FakeStoreCreateKey();
    Settings s{};
    LoadSettings(&s);
    ExpectDefaults(s);
    // A missing value does not end the reading: all three are asked for, and the key is closed.
    // Without a key, as in the test above, the log ends after the attempt to open.
    EXPECT_EQ(FakeStoreLog(), "read;Quantity?;Color?;Glow?;close;");
}

struct ValueCase {
    const char* name;
    // The raw stored bytes, low byte first, so that a case can be shorter or longer than a dword.
    std::vector<uint8_t> bytes;
    float quantity;
    int8_t color;
    bool glow;
};

TEST_F(SettingsStore, ValuesAndTheirRanges)
{
    auto dword = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                                    uint8_t(v >> 24)};
    };
    // Short data replaces only the low bytes of the default: {0x05} over 32 00 00 00 gives 5, so
    // 0.05, while {0x00, 0x01} gives 256, which is refused. Quantity and Color are checked as
    // whole dwords. Glow looks at its lowest byte alone, so 256, stored as 00 01 00 00, reads as
    // off and 2 as on.
    const ValueCase cases[] = {
        {"Quantity", dword(0), 0.0f, 6, true},
        {"Quantity", dword(53), 0.53f, 6, true},
        {"Quantity", dword(100), 1.0f, 6, true},
        {"Quantity", dword(101), 0.5f, 6, true},
        {"Quantity", dword(4294967295u), 0.5f, 6, true},
        {"Color", dword(5), 0.5f, 5, true},
        {"Color", dword(6), 0.5f, 6, true},
        {"Color", dword(7), 0.5f, 6, true},
        {"Color", dword(0), 0.5f, 0, true},
        {"Color", dword(4294967295u), 0.5f, 6, true},
        {"Glow", dword(0), 0.5f, 6, false},
        {"Glow", dword(2), 0.5f, 6, true},
        {"Glow", dword(256), 0.5f, 6, false},
        // Shorter data lands on the low bytes of the default (50 = 0x32, 6, 1).
        {"Quantity", {0x05}, 0.05f, 6, true},
        {"Quantity", {0x00, 0x01}, 0.5f, 6, true},  // 256: out of range
        {"Color", {0x03, 0x00}, 0.5f, 3, true},
        {"Glow", {}, 0.5f, 6, true},
        {"Glow", {0x00}, 0.5f, 6, false},
        // Longer than 4 bytes: the value cannot be read and keeps its default.
        {"Quantity", {20, 0, 0, 0, 0}, 0.5f, 6, true},
        {"Glow", {0, 0, 0, 0, 0, 0, 0, 0}, 0.5f, 6, true},
    };
    for (const ValueCase& c : cases) {
        // Without this, the value stored by the case before would still be there and be read along
        // with the new one.
        FakeStoreReset();
        FakeStorePutBytes(c.name, c.bytes);
        Settings s{};
        LoadSettings(&s);
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.bytes.size()) + " bytes");
        EXPECT_FLOAT_EQ(s.quantity, c.quantity);
        EXPECT_EQ(s.colorScheme, c.color);
        EXPECT_EQ(s.glow, c.glow);
        EXPECT_EQ(s.size, 4.0f);
        EXPECT_EQ(s.speed, 10.0f);
    }
}

TEST_F(SettingsStore, MissingColorStillReadsTheOthers)
{
    // Color is read between these two, so Glow=0 is seen only if the missing value in the middle
    // does not stop the load.
    FakeStorePutDword("Quantity", 20);
    FakeStorePutDword("Glow", 0);
    Settings s{};
    LoadSettings(&s);
    EXPECT_FLOAT_EQ(s.quantity, 0.2f);
    EXPECT_EQ(s.colorScheme, 6);
    EXPECT_FALSE(s.glow);
}

TEST_F(SettingsStore, SavesInOrder)
{
    Settings s = DefaultSettings();
    s.quantity = 0.27f;
    s.colorScheme = 2;
    s.glow = false;
    EXPECT_EQ(SaveSettings(&s), 0);
    // 0.27 is written as the whole percent 27, in the same order in which the values are read.
    EXPECT_EQ(FakeStoreLog(), "write;Quantity=27;Color=2;Glow=0;close;");
}

TEST_F(SettingsStore, ASaveTheStoreRefusesFails)
{
    FakeStoreFailOpenForWrite(true);
    Settings s = DefaultSettings();
    EXPECT_EQ(SaveSettings(&s), 1);
    EXPECT_EQ(FakeStoreLog(), "write;");  // skipped when the key cannot be created
    EXPECT_FALSE(FakeStoreHasKey());

    // A store that takes the values but cannot keep them fails at the close.
    FakeStoreReset();
    // All three writes go through and only the close reports the failure, so SaveSettings has to
    // take the result of the close into account to return 1.
    FakeStoreFailWrittenClose(true);
    EXPECT_EQ(SaveSettings(&s), 1);
    EXPECT_EQ(FakeStoreLog(), "write;Quantity=50;Color=6;Glow=1;close;");
}

TEST_F(SettingsStore, EveryQuantityComesBackUnchanged)
{
    for (uint32_t q = 0; q <= 100; ++q) {
        for (uint32_t color = 0; color <= 6; color += 3) {
            FakeStoreReset();
            FakeStorePutDword("Quantity", q);
            FakeStorePutDword("Color", color);
            // Any nonzero low byte reads as on and is written back as 1, so of the three values
            // only Glow changes on the way.
            FakeStorePutDword("Glow", 7);
            Settings s{};
            LoadSettings(&s);
            SaveSettings(&s);
            uint32_t value = 0;
            ASSERT_TRUE(FakeStoreGetDword("Quantity", &value));
            EXPECT_EQ(value, q);
            ASSERT_TRUE(FakeStoreGetDword("Color", &value));
            EXPECT_EQ(value, color);
            ASSERT_TRUE(FakeStoreGetDword("Glow", &value));
            EXPECT_EQ(value, 1u);
        }
    }
}

TEST_F(SettingsStore, QuantitiesNoDialogProducesAreWrittenSafely)
{
    // The writer does not limit quantities to 100: 1.5 is stored as 150, which a later load
    // refuses in favour of the default. NaN is written as the default's 50 and infinity as
    // INT32_MAX.
    struct Case {
        float quantity;
        uint32_t written;
    } cases[] = {
        {0.996f, 100},  // rounds to nearest
        {0.004f, 0},
        {1.5f, 150},
        {std::numeric_limits<float>::quiet_NaN(), 50},
        {std::numeric_limits<float>::infinity(), 0x7fffffffu},
    };
    for (const Case& c : cases) {
        FakeStoreReset();
        Settings s = DefaultSettings();
        s.quantity = c.quantity;
        SaveSettings(&s);
        uint32_t value = 0;
        ASSERT_TRUE(FakeStoreGetDword("Quantity", &value));
        EXPECT_EQ(value, c.written) << c.quantity;
    }
}

TEST(SettingsOverridesTest, EachGivenValueReplacesOnlyItsField)
{
    // Quantity and glow differ from the defaults, so a field that was reset instead of left alone
    // would be noticed.
    Settings start = DefaultSettings();
    start.quantity = 0.53f;
    start.colorScheme = Amber;
    start.glow = false;
    struct Case {
        const char* name;
        // First the three has-flags, then the percent, the scheme and the glow. Fields without
        // their flag still hold values unlike those in start, so applying one by mistake fails the
        // case.
        SettingsOverrides overrides;
        Settings expected;
    };
    Settings noChange = start;
    Settings quantity = start;
    quantity.quantity = static_cast<float>(7 / 100.0);
    Settings scheme = start;
    scheme.colorScheme = Lapis;
    Settings glow = start;
    glow.glow = true;
    Settings all = glow;
    all.quantity = 1.0f;
    all.colorScheme = Ruby;
    // A given percent outside 0..100 still replaces the field: 101 gives the default 0.5, not the
    // 0.53 that was loaded.
    Settings outOfRange = start;
    outOfRange.quantity = DefaultSettings().quantity;
    // Values without their has-flag are not applied.
    const Case cases[] = {
        {"none", {false, false, false, 100, Ruby, true}, noChange},
        {"quantity", {true, false, false, 7, Ruby, true}, quantity},
        {"scheme", {false, true, false, 100, Lapis, true}, scheme},
        {"glow", {false, false, true, 100, Ruby, true}, glow},
        {"all", {true, true, true, 100, Ruby, true}, all},
        {"quantity out of range", {true, false, false, 101, Ruby, true}, outOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = start;
        ApplySettingsOverrides(&c.overrides, &s);
        EXPECT_EQ(s.quantity, c.expected.quantity);
        EXPECT_EQ(s.colorScheme, c.expected.colorScheme);
        EXPECT_EQ(s.glow, c.expected.glow);
        // Size and speed have no override, so they must come through every case untouched.
        EXPECT_EQ(s.size, start.size);
        EXPECT_EQ(s.speed, start.speed);
    }
}

}  // namespace
