/*
 * Checks that an appearance keeps an optional colour under each key: setting the search match
 * leaves the text colour unset, and a string that cannot be read as a colour clears what the key
 * held.
 */
#include "engine/books/KRBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/pageview/KRBookReaderDelegate.h"
#include "engine/pageview/KRBookReaderProtocol.h"
#include "engine/pageview/ViewerBookViewController.h"

#include <gtest/gtest.h>

TEST(PageViewAppearance, ColoursByKeyAndUnreadableTextsRemoveThem)
{
    KRAppearance appearance;
    EXPECT_FALSE(appearance.color(KRAppearance::kSearchMatch));
    appearance.setColor(QStringLiteral("#FFFF00"), KRAppearance::kSearchMatch);
    ASSERT_TRUE(appearance.color(KRAppearance::kSearchMatch));
    EXPECT_EQ(*appearance.color(KRAppearance::kSearchMatch), QColor(255, 255, 0));
    EXPECT_FALSE(appearance.color(KRAppearance::kText));
    // The key still holds yellow here, so an empty result shows a removal and not just an ignored
    // call.
    appearance.setColor(QStringLiteral("not a colour"), KRAppearance::kSearchMatch);
    EXPECT_FALSE(appearance.color(KRAppearance::kSearchMatch));
}
