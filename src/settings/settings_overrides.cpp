// Laying one run's command-line values over the Settings.
#include "settings/settings_overrides.h"

void ApplySettingsOverrides(const SettingsOverrides* overrides, Settings* settings)
{
    if (overrides->hasQuantity) {
        // The same conversion as a stored "Quantity": percent / 100 in double, then float.
        settings->quantity = static_cast<float>(overrides->quantityPercent / 100.0);
    }
    if (overrides->hasColorScheme) settings->colorScheme = overrides->colorScheme;
    if (overrides->hasGlow) settings->glow = overrides->glow;
}
