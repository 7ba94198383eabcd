// The Settings record and its move to and from the per-user store.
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
// Reads "Quantity", "Color", "Glow" from the store; defaults where it has none.
void LoadSettings(Settings* settings);
// Writes the three values; a store that cannot be opened is skipped.
void SaveSettings(const Settings* settings);
