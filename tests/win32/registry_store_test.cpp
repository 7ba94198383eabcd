// The settings store on the real registry (under Wine): the five operations on
// HKEY_CURRENT_USER\Software\Quelmark\Glimmerwing, and values of the wrong size.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform.h"
#include "settings/settings.h"

namespace {
const char kKey[] = "Software\\Quelmark\\Glimmerwing";

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }

    // Stores raw data of any type and size, the way another program might have.
    static void StoreRaw(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
};

TEST_F(RegistryStore, MissingKeyCannotBeOpened)
{
    PlatformStoreKey* key = nullptr;
    EXPECT_NE(PlatformStoreOpenForRead(&key), 0);
}

TEST_F(RegistryStore, WrittenValuesReadBackAsDwords)
{
    PlatformStoreKey* key = nullptr;
    ASSERT_EQ(PlatformStoreOpenForWrite(&key), 0);  // creates the key and its parents
    EXPECT_EQ(PlatformStoreSetDword(key, "Quantity", 53), 0);
    EXPECT_EQ(PlatformStoreSetDword(key, "Color", 4), 0);
    EXPECT_EQ(PlatformStoreSetDword(key, "Glow", 0xFFFFFFFFu), 0);
    PlatformStoreClose(key);

    ASSERT_EQ(PlatformStoreOpenForRead(&key), 0);
    uint32_t quantity = 0, color = 0, glow = 0, missing = 77;
    EXPECT_EQ(PlatformStoreQueryDword(key, "Quantity", &quantity), 0);
    EXPECT_EQ(PlatformStoreQueryDword(key, "Color", &color), 0);
    EXPECT_EQ(PlatformStoreQueryDword(key, "Glow", &glow), 0);
    EXPECT_NE(PlatformStoreQueryDword(key, "Speed", &missing), 0);
    PlatformStoreClose(key);
    EXPECT_EQ(quantity, 53u);
    EXPECT_EQ(color, 4u);
    EXPECT_EQ(glow, 0xFFFFFFFFu);
    EXPECT_EQ(missing, 77u);  // a failed read leaves the value alone

    DWORD type = 0, data = 0, size = sizeof data;
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &raw), ERROR_SUCCESS);
    RegQueryValueExA(raw, "Quantity", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(raw);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(RegistryStore, ValuesOfOtherSizesAndTypes)
{
    const uint16_t shortData = 0x0102;
    const uint64_t longData = 5;
    const uint32_t binaryDword = 42;
    StoreRaw("Short", REG_BINARY, &shortData, sizeof shortData);
    StoreRaw("Long", REG_QWORD, &longData, sizeof longData);
    StoreRaw("Binary", REG_BINARY, &binaryDword, sizeof binaryDword);

    PlatformStoreKey* key = nullptr;
    ASSERT_EQ(PlatformStoreOpenForRead(&key), 0);
    uint32_t value = 0xAABBCCDDu;
    EXPECT_EQ(PlatformStoreQueryDword(key, "Short", &value), 0);
    EXPECT_EQ(value, 0xAABB0102u);  // only the low bytes are replaced
    value = 9;
    EXPECT_NE(PlatformStoreQueryDword(key, "Long", &value), 0);
    EXPECT_EQ(value, 9u);  // too long: not read, unchanged
    EXPECT_EQ(PlatformStoreQueryDword(key, "Binary", &value), 0);
    EXPECT_EQ(value, 42u);  // the type is not looked at
    PlatformStoreClose(key);
}

// The settings record over the real registry: what other programs may have stored,
// read back with the ranges applied, and saved as whole numbers.
TEST_F(RegistryStore, SettingsLoadAndSaveThroughTheRegistry)
{
    struct Case {
        DWORD quantity, color, glow;
        float wantQuantity;
        int8_t wantColor;
        bool wantGlow;
    } cases[] = {
        {53, 2, 1, 0.53f, 2, true},
        {101, 7, 256, 0.5f, 6, false},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 2, 0.5f, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        StoreRaw("Quantity", REG_DWORD, &c.quantity, 4);
        StoreRaw("Color", REG_DWORD, &c.color, 4);
        StoreRaw("Glow", REG_DWORD, &c.glow, 4);
        Settings settings{};
        LoadSettings(&settings);
        EXPECT_FLOAT_EQ(settings.quantity, c.wantQuantity);
        EXPECT_EQ(settings.colorScheme, c.wantColor);
        EXPECT_EQ(settings.glow, c.wantGlow);
        SaveSettings(&settings);
        PlatformStoreKey* key = nullptr;
        ASSERT_EQ(PlatformStoreOpenForRead(&key), 0);
        uint32_t quantity = 0, glow = 9;
        PlatformStoreQueryDword(key, "Quantity", &quantity);
        PlatformStoreQueryDword(key, "Glow", &glow);
        PlatformStoreClose(key);
        EXPECT_EQ(quantity, static_cast<uint32_t>(c.wantQuantity * 100.0f + 0.5f));
        EXPECT_EQ(glow, c.wantGlow ? 1u : 0u);
    }
}

}  // namespace
