// Laying one run's command-line values over the Settings.
#include "settings/settings_overrides.h"

void ApplySettingsOverrides(const SettingsOverrides* overrides, Settings* settings)
{
    if (overrides->hasQuantity) {
        settings->quantity = QuantityFromPercent(overrides->quantityPercent);
    }
    if (overrides->hasColorScheme) settings->colorScheme = overrides->colorScheme;
    if (overrides->hasGlow) settings->glow = overrides->glow;
}
