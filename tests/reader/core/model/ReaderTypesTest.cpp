/*
 * Checks the reader's small value types: conversions between enums and raw numbers, chooser
 * titles, mode texts and the panel status. Each conversion is tried inside its range and just past
 * an end, because raw numbers can come from outside the enum.
 */
#include "reader/core/model/ReaderTypes.h"

#include <gtest/gtest.h>

using namespace reader;

TEST(ReaderTypes, MasterVCTypeRawValuesRoundTripAndRefuseOthers)
{
    // The result is dereferenced at once, so every number from 0 to 8 has to yield a case.
    for (int raw = 0; raw <= 8; ++raw)
        EXPECT_EQ(rawValue(*masterVCTypeFromRawValue(raw)), raw);
    EXPECT_EQ(masterVCTypeFromRawValue(2), SplitViewControllerMasterVCType::toc);
    EXPECT_EQ(masterVCTypeFromRawValue(8), SplitViewControllerMasterVCType::none);
    EXPECT_FALSE(masterVCTypeFromRawValue(9));
    EXPECT_FALSE(masterVCTypeFromRawValue(-1));
}

TEST(ReaderTypes, FontNamesHaveTheirChooserTitles)
{
    EXPECT_EQ(fontTitles(),
        QStringList({ "Default font", "SansSerif", "Old Style", "Modern", "Humanist", "Monospace",
            "Open Dyslexic" }));
    EXPECT_EQ(fontNameFromRawValue(6), FontName::openDyslexic);
    EXPECT_FALSE(fontNameFromRawValue(7));
}

TEST(ReaderTypes, ContentModeTexts)
{
    const std::pair<int, const char*> cases[] = { { 0, "DAY" }, { 1, "NIGHT" }, { 2, "SEPIA" }, { 3, "CYAN" },
        { 4, "UNKNOWN" }, { -1, "UNKNOWN" } };
    for (const auto& [mode, text] : cases)
        EXPECT_EQ(contentModeText(mode), QString(text)) << mode;
}

TEST(ReaderTypes, PanelStatusStartsClosedWithNone)
{
    const SplitViewControllerStatus status;
    EXPECT_FALSE(status.isOpen());
    EXPECT_EQ(status.masterVCType, SplitViewControllerMasterVCType::none);
    // Equality covers the open flag too: the same tab open and closed are two different states.
    EXPECT_NE(SplitViewControllerStatus::open(SplitViewControllerMasterVCType::toc),
        SplitViewControllerStatus::closed(SplitViewControllerMasterVCType::toc));
}
