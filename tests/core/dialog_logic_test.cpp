// The dialog's behaviour over its control record: opening, OK with its replacements
// and when it cannot save, Cancel, "Reset" and ignored commands.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/dialog_logic.h"
#include "support/fake_store.h"

namespace {

// Exercises the dialog's logic without a window: a DialogControls record takes the place of the
// trackbar, list and check box, and a fake store holds the saved settings. A typical test fills
// the store, opens the dialog, sends command ids to RunDialogCommand, then compares the result,
// the controls and the stored values. The store outlives a single test, so the fixture resets it
// before each one.
class DialogLogic : public ::testing::Test {
protected:
    void SetUp() override { FakeStoreReset(); }
};

TEST_F(DialogLogic, OpensWithTheStoredValuesOrTheDefaults)
{
    Settings s{};
    DialogControls c{};
    // The store is still empty here, so the controls must show the defaults, the same record that
    // DefaultDialogControls returns.
    OpenSettingsDialog(&s, &c);
    EXPECT_EQ(c.trackbarPosition, 50);
    EXPECT_EQ(c.listSelection, 6);
    EXPECT_EQ(c.checkState, kChecked);
    DialogControls reset = DefaultDialogControls();
    EXPECT_EQ(std::memcmp(&c, &reset, sizeof c), 0);

    FakeStorePutDword("Quantity", 53);
    FakeStorePutDword("Color", 1);
    FakeStorePutDword("Glow", 0);
    // Opens again into the same records, so the values left by the first opening must be
    // overwritten.
    OpenSettingsDialog(&s, &c);
    EXPECT_EQ(c.trackbarPosition, 53);
    EXPECT_EQ(c.listSelection, 1);
    EXPECT_EQ(c.checkState, kUnchecked);
}

TEST_F(DialogLogic, OkWithoutChangesStoresEveryQuantityAgain)
{
    // Every trackbar position has to survive the round trip from store to control and back, which
    // rules out any scaling that loses a step.
    for (uint32_t q = 0; q <= 100; ++q) {
        // SetUp runs once per test, not once per pass, so the loop clears the store itself.
        FakeStoreReset();
        FakeStorePutDword("Quantity", q);
        Settings s{};
        DialogControls c{};
        OpenSettingsDialog(&s, &c);
        ASSERT_EQ(c.trackbarPosition, int32_t(q));
        ASSERT_EQ(RunDialogCommand(kIdOk, &c, &s), DialogEndsWithOk);
        uint32_t stored = 0;
        ASSERT_TRUE(FakeStoreGetDword("Quantity", &stored));
        EXPECT_EQ(stored, q);
    }
}

TEST_F(DialogLogic, OkReadsTheControlsWithReplacements)
{
    // Each control is repaired on its own: with position 20 and selection 7, the 20 is stored as
    // it is and only the selection becomes 6. A valid row such as {37, 2} passes unchanged.
    struct Case {
        DialogControls controls;
        uint32_t quantity, color, glow;
    } cases[] = {
        {{37, 2, kChecked}, 37, 2, 1},         {{0, 0, kUnchecked}, 0, 0, 0},
        {{100, 5, kIndeterminate}, 100, 5, 1},  // glow is on unless unchecked
        {{101, 6, kChecked}, 50, 6, 1},         // position above 100
        {{-1, 6, kChecked}, 50, 6, 1},          // above 100 as an unsigned number
        {{20, -1, kChecked}, 20, 6, 1},         // no selection
        {{20, 7, kChecked}, 20, 6, 1},         {{20, 3, 7}, 20, 3, 1},
    };
    for (const Case& k : cases) {
        FakeStoreReset();
        Settings s = DefaultSettings();
        // A copy, because k is const and RunDialogCommand takes a pointer it may write through.
        DialogControls c = k.controls;
        EXPECT_EQ(RunDialogCommand(kIdOk, &c, &s), DialogEndsWithOk);
        uint32_t q = 0, color = 0, glow = 0;
        ASSERT_TRUE(FakeStoreGetDword("Quantity", &q));
        ASSERT_TRUE(FakeStoreGetDword("Color", &color));
        ASSERT_TRUE(FakeStoreGetDword("Glow", &glow));
        SCOPED_TRACE(std::to_string(k.controls.trackbarPosition) + "," +
                     std::to_string(k.controls.listSelection));
        EXPECT_EQ(q, k.quantity);
        EXPECT_EQ(color, k.color);
        EXPECT_EQ(glow, k.glow);
    }
}

TEST_F(DialogLogic, OkThatCannotSaveKeepsTheDialogOpen)
{
    // Saving can fail at two points, on opening the store for writing and on closing it after the
    // write. The flags are opposites, so each pass tests one of them alone.
    for (bool failOpen : {true, false}) {
        FakeStoreReset();
        FakeStoreFailOpenForWrite(failOpen);
        FakeStoreFailWrittenClose(!failOpen);
        Settings s = DefaultSettings();
        // All three values differ from the defaults, so a dialog that fell back to 50, 6 and
        // checked would be noticed.
        DialogControls c{37, 2, kUnchecked};
        EXPECT_EQ(RunDialogCommand(kIdOk, &c, &s), DialogSaveFailed) << failOpen;
        EXPECT_EQ(c.trackbarPosition, 37);  // the controls as the user left them
        EXPECT_EQ(c.listSelection, 2);
        EXPECT_EQ(c.checkState, kUnchecked);
    }
}

TEST_F(DialogLogic, ResetAndCancelStoreNothing)
{
    FakeStorePutDword("Quantity", 53);
    FakeStorePutDword("Color", 2);
    FakeStorePutDword("Glow", 0);
    Settings s{};
    DialogControls c{};
    OpenSettingsDialog(&s, &c);
    // Taken after opening, so whatever the opening itself logs is on both sides of the comparison.
    std::string before = FakeStoreLog();
    EXPECT_EQ(RunDialogCommand(kIdReset, &c, &s), DialogStaysOpen);
    EXPECT_EQ(c.trackbarPosition, 50);
    EXPECT_EQ(c.listSelection, 6);
    EXPECT_EQ(c.checkState, kChecked);
    EXPECT_EQ(RunDialogCommand(kIdCancel, &c, &s), DialogEndsWithCancel);
    EXPECT_EQ(FakeStoreLog(), before);  // no write at all

    // Reset changes the controls only; it takes OK to store them, replacing 53, 2 and 0 with 50, 6
    // and 1.
    EXPECT_EQ(RunDialogCommand(kIdReset, &c, &s), DialogStaysOpen);
    EXPECT_EQ(RunDialogCommand(kIdOk, &c, &s), DialogEndsWithOk);
    uint32_t q = 0, color = 0, glow = 0;
    ASSERT_TRUE(FakeStoreGetDword("Quantity", &q));
    ASSERT_TRUE(FakeStoreGetDword("Color", &color));
    ASSERT_TRUE(FakeStoreGetDword("Glow", &glow));
    EXPECT_EQ(q, 50u);
    EXPECT_EQ(color, 6u);
    EXPECT_EQ(glow, 1u);
}

TEST_F(DialogLogic, OtherCommandsAreIgnored)
{
    Settings s = DefaultSettings();
    DialogControls c{12, 3, kUnchecked};
    // 0x10001 has 1, the number of Windows' IDOK, in its low 16 bits; it must still be ignored, so
    // ids are compared whole.
    for (int32_t id : {0, kIdQuantityTrackbar, kIdGlowCheckBox, kIdColorList, 0x10001}) {
        EXPECT_EQ(RunDialogCommand(id, &c, &s), DialogIgnored) << id;
    }
    EXPECT_EQ(c.trackbarPosition, 12);
    EXPECT_EQ(FakeStoreLog(), "");
}

}  // namespace
