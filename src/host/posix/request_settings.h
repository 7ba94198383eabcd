// The settings a saver request runs with, the same for every display host: the saver's
// own modes start from the store, XScreenSaver's hack modes from the defaults (what its
// panel shows is what flies), and the request's overrides go over both for this run.
// The program's main reads them once and hands them to the display host. Inline: the
// core's settings are then linked from main's own objects, which come before the core
// in the link.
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
