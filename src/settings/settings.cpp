// Settings: the defaults, and their move to and from the per-user store.
#include "settings/settings.h"

#include <cmath>
#include <cstdint>

#include "color/color_scheme.h"
#include "platform.h"

Settings DefaultSettings()
{
    Settings settings{};
    settings.quantity = 0.5f;
    settings.size = 4.0f;
    settings.speed = 10.0f;
    settings.colorScheme = Cycle;
    settings.glow = true;
    return settings;
}

int32_t PercentFromQuantity(float quantity)
{
    if (std::isnan(quantity)) quantity = DefaultSettings().quantity;
    double percent = std::round(static_cast<double>(quantity) * 100.0);
    if (percent < -2147483648.0) {
        return INT32_MIN;
    }
    if (percent > 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(percent);
}

float QuantityFromPercent(int64_t percent)
{
    if (percent < 0 || percent > kQuantityPercentMax) {
        return DefaultSettings().quantity;
    }
    return static_cast<float>(static_cast<double>(percent) / 100.0);
}

void LoadSettings(Settings* settings)
{
    // What the store lacks, or holds out of range, keeps the default.
    const Settings defaults = DefaultSettings();
    const uint32_t defaultColor = static_cast<uint32_t>(defaults.colorScheme);
    uint32_t quantity = static_cast<uint32_t>(PercentFromQuantity(defaults.quantity));
    uint32_t color = defaultColor;
    uint32_t glow = defaults.glow ? 1u : 0u;
    PlatformStoreKey* key = nullptr;
    if (PlatformStoreOpenForRead(&key) == 0) {
        PlatformStoreQueryDword(key, "Quantity", &quantity);
        PlatformStoreQueryDword(key, "Color", &color);
        PlatformStoreQueryDword(key, "Glow", &glow);
        PlatformStoreClose(key);
    }
    if (color >= static_cast<uint32_t>(kColorChoiceCount)) {
        color = defaultColor;
    }
    *settings = defaults;  // size and speed are not stored
    settings->quantity = QuantityFromPercent(quantity);
    settings->colorScheme = static_cast<int8_t>(color & 0xffu);
    settings->glow = (glow & 0xffu) != 0;
}

int32_t SaveSettings(const Settings* settings)
{
    PlatformStoreKey* key = nullptr;
    if (PlatformStoreOpenForWrite(&key) != 0) {
        return 1;  // nothing is written
    }
    // All three are written even when one is refused; the close may refuse them all.
    int32_t failed = PlatformStoreSetDword(
        key, "Quantity", static_cast<uint32_t>(PercentFromQuantity(settings->quantity)));
    failed |= PlatformStoreSetDword(
        key, "Color", static_cast<uint32_t>(static_cast<int32_t>(settings->colorScheme)));
    failed |= PlatformStoreSetDword(key, "Glow", settings->glow ? 1u : 0u);
    failed |= PlatformStoreClose(key);
    return failed != 0 ? 1 : 0;
}
