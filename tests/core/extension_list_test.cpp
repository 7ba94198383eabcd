// Whole names only in an extension list: a name that begins, ends or sits inside a
// longer one is not in the list.
#include <gtest/gtest.h>

#include <string>

#include "render/extension_list.h"

namespace {

TEST(ExtensionList, FindsWholeNamesOnly)
{
    struct Case {
        const char* list;
        const char* name;
        bool listed;
    } cases[] = {
        {"WGL_EXT_swap_control", "WGL_EXT_swap_control", true},
        {"WGL_ARB_pixel_format WGL_EXT_swap_control", "WGL_EXT_swap_control", true},
        {"WGL_EXT_swap_control WGL_ARB_pixel_format", "WGL_EXT_swap_control", true},
        {"A WGL_EXT_swap_control B ", "WGL_EXT_swap_control", true},
        {"WGL_EXT_swap_control_tear", "WGL_EXT_swap_control", false},
        {"XWGL_EXT_swap_control", "WGL_EXT_swap_control", false},
        // A longer name first, the whole one later: the search goes on past the first hit.
        {"WGL_EXT_swap_control_tear WGL_EXT_swap_control", "WGL_EXT_swap_control", true},
        {"GLX_MESA_swap_control GLX_SGI_swap_control", "GLX_EXT_swap_control", false},
        {"", "WGL_EXT_swap_control", false},
        {nullptr, "WGL_EXT_swap_control", false},
        {"A B", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list != nullptr ? c.list : "(null)") + " / " + c.name);
        EXPECT_EQ(ExtensionListHas(c.list, c.name), c.listed);
    }
}

}  // namespace
