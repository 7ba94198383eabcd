// What keeps the idle launcher's saver away: logind's list of inhibited operations, and
// which of the session's states end a running saver.
#include <gtest/gtest.h>

#include "host/posix/session_watch.h"

namespace {

// The list is split at colons and a word must match in full: "idlex:xidle" contains the letters
// twice yet gives false, so a plain substring search would fail here. Empty words, as in "sleep::"
// or ":idle", neither count as idle nor hide it.
TEST(SessionWatch, IdleIsOneWordOfTheInhibitedList)
{
    struct Case {
        const char* what;
        bool idle;
    };
    const Case cases[] = {
        {"", false},
        {"idle", true},
        {"sleep:idle", true},
        {"idle:sleep", true},
        {"shutdown:idle:handle-lid-switch", true},
        {"shutdown:sleep:handle-power-key", false},
        {"idlex:xidle", false},
        {"idl", false},
        {"sleep::", false},
        {":idle", true},
    };
    // The quotes make an empty list visible in a failure message.
    for (const Case& c : cases) EXPECT_EQ(InhibitsIdle(c.what), c.idle) << '"' << c.what << '"';
}

TEST(SessionWatch, ALockSleepOrSwitchEndsTheSaverAnInhibitorOnlyHoldsTheNext)
{
    struct Case {
        SessionState state;
        // True when a reason, not null, must come back.
        bool held;
        // Stays false when only idleBlocked or idleInhibited is set; a lock or sleep beside them
        // still makes it true.
        bool ends;
    };
    // {locked, asleep, inactive, idleBlocked, idleInhibited}
    const Case cases[] = {
        {{false, false, false, false, false}, false, false},
        {{true, false, false, false, false}, true, true},
        {{false, true, false, false, false}, true, true},
        {{false, false, true, false, false}, true, true},
        {{false, false, false, true, false}, true, false},
        {{false, false, false, false, true}, true, false},
        {{true, false, false, true, false}, true, true},
        {{false, true, false, false, true}, true, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves it unwritten fails,
        // even in the first row, where no reason is returned.
        bool ends = !c.ends;
        const char* why = SessionHoldsSaver(c.state, &ends);
        EXPECT_EQ(why != nullptr, c.held) << (why != nullptr ? why : "nothing");
        EXPECT_EQ(ends, c.ends) << (why != nullptr ? why : "nothing");
    }
}

}  // namespace
