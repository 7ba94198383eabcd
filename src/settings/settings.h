// The Settings record, the quantity's percent scale, and the record's move to and from
// the per-user store.
#pragma once

#include <cstdint>

struct Settings {
    float quantity;      // 0 to 1 in steps of 0.01; the set-up maps it onto 20..150
    float size;          // always 4.0
    float speed;         // always 10.0
    int8_t colorScheme;  // ColorScheme 0..6
    bool glow;
};

// The settings' key in the current user's registry, named as a .reg file names it: the
// root, then the key. The registry's own calls take the part below the root.
constexpr char kSettingsKeyPath[] = "HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing";
constexpr const char* kSettingsSubkey = kSettingsKeyPath + sizeof "HKEY_CURRENT_USER";
static_assert(kSettingsKeyPath[sizeof "HKEY_CURRENT_USER" - 1] == '\\');

// The defaults: quantity 0.5, size 4, speed 10, Cycle, glow on.
Settings DefaultSettings();
// The scale the store, the dialog's trackbar and the command line give the quantity on.
constexpr int32_t kQuantityPercentMax = 100;
// quantity x 100 rounded to the nearest whole number (halves away from zero), so that
// every percent read in is written out unchanged. Values no dialog produces are pinned
// rather than converted with undefined results: NaN gives the default's percent, and a
// result beyond int32 the nearer of its ends; anything else above 1 or below 0 is kept.
int32_t PercentFromQuantity(float quantity);
// percent / 100 (in double, then float); a percent outside 0..kQuantityPercentMax gives
// the default quantity.
float QuantityFromPercent(int64_t percent);

// Reads "Quantity", "Color", "Glow" from the store; defaults where it has none.
void LoadSettings(Settings* settings);
// Writes the three values. Returns 0, or 1 when the store could not be opened or did
// not take them (the host says why).
int32_t SaveSettings(const Settings* settings);
