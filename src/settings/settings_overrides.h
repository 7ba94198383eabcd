// Values a host's command line gives for one run, laid over the Settings the host
// started from (the store's, or the defaults). They never reach the store.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// A clear has-flag leaves the value the host started from in force.
struct SettingsOverrides {
    bool hasQuantity;
    bool hasColorScheme;
    bool hasGlow;
    int32_t quantityPercent;  // 0..100 (QuantityFromPercent); outside it, the default
    int8_t colorScheme;       // ColorScheme 0..6
    bool glow;
};

// Lays the given values over settings.
void ApplySettingsOverrides(const SettingsOverrides* overrides, Settings* settings);
