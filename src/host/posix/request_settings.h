// The settings a saver request runs with, the same for every display host: the saver's
// own modes start from the store, XScreenSaver's hack modes from the defaults (what its
// panel shows is what flies), and the request's overrides go over both for this run.
// The program's main reads them once and hands them to the display host. Inline, so that
// main's own objects ask for the core's settings: they come before the core in the link,
// which comes before the posix services that define the store. Asked for by an object of
// the posix library, the settings would come from a copy of the core after the last posix
// library, and the store's functions they call would not be found.
#pragma once

#include "host/posix/saver_request.h"
#include "settings/settings.h"

inline Settings SettingsOfRequest(const SaverRequest* request)
{
    Settings settings = DefaultSettings();
    if (!IsHackKind(request->kind)) LoadSettings(&settings);
    ApplySettingsOverrides(&request->overrides, &settings);
    return settings;
}
