/*
 * Checks how a feed is parsed and how an update is chosen from its items. Parsing gives a variant
 * that holds either a list of items or an error, so the tests check which one they got before they
 * read it. The choice is tested on items built by hand, without a feed, and compares versions
 * through the comparator passed in.
 */
#include "update/Appcast.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

// The three items differ in where the version stands: in child elements, in attributes of the
// enclosure, or nowhere. The first links to its release notes, while the second carries them
// inline as CDATA, so their tags are text and not feed elements.
const QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:rd="https://readingdesk.example/xml-namespaces/appcast">
  <channel>
    <title>Reading Desk</title>
    <item>
      <title>Version 8.3</title>
      <rd:version>830</rd:version>
      <rd:shortVersionString>8.3.0</rd:shortVersionString>
      <rd:releaseNotesLink>https://updates.example.com/notes/8.3.html</rd:releaseNotesLink>
      <link>https://updates.example.com/8.3</link>
      <enclosure url="https://updates.example.com/reading-desk-8.3.0.tar.gz" length="1048576" type="application/octet-stream"/>
    </item>
    <item>
      <title>Version 8.2.5</title>
      <description><![CDATA[<p>Fixes.</p>]]></description>
      <enclosure url="https://updates.example.com/reading-desk-8.2.5.tar.gz" length="900"
                 rd:version="825" rd:shortVersionString="8.2.5"/>
    </item>
    <item>
      <title>No version</title>
      <enclosure url="https://updates.example.com/unknown.tar.gz" length="1"/>
    </item>
  </channel>
</rss>)";

TEST(Appcast, ReadsItemsWithVersionsNotesAndEnclosures)
{
    const auto parsed = update::parseAppcast(feed);
    ASSERT_TRUE(std::holds_alternative<std::vector<update::AppcastItem>>(parsed));
    // std::get throws if the variant holds the other type, so the assertion above has to end the
    // test first.
    const auto& items = std::get<std::vector<update::AppcastItem>>(parsed);
    ASSERT_EQ(items.size(), 2u); // the item without a version is left out

    EXPECT_EQ(items[0].title, "Version 8.3");
    EXPECT_EQ(items[0].version, "830");
    EXPECT_EQ(items[0].shortVersionString, "8.3.0");
    EXPECT_EQ(items[0].releaseNotesURL, QUrl("https://updates.example.com/notes/8.3.html"));
    EXPECT_EQ(items[0].infoURL, QUrl("https://updates.example.com/8.3"));
    EXPECT_EQ(items[0].enclosureURL, QUrl("https://updates.example.com/reading-desk-8.3.0.tar.gz"));
    EXPECT_EQ(items[0].enclosureLength, 1048576);

    // Versions may also come as enclosure attributes.
    EXPECT_EQ(items[1].version, "825");
    EXPECT_EQ(items[1].shortVersionString, "8.2.5");
    EXPECT_EQ(items[1].itemDescription, "<p>Fixes.</p>");
    EXPECT_EQ(items[1].enclosureLength, 900);
    EXPECT_TRUE(items[1].releaseNotesURL.isEmpty());
}

TEST(Appcast, RejectsWhatIsNoFeed)
{
    // The inputs fail in different ways: another root element, XML that breaks off before its tags
    // close, no bytes at all, and an rss element without a channel.
    EXPECT_TRUE(std::holds_alternative<update::AppcastError>(update::parseAppcast("<html><body/></html>")));
    EXPECT_TRUE(std::holds_alternative<update::AppcastError>(update::parseAppcast("<rss><channel><item>")));
    EXPECT_TRUE(std::holds_alternative<update::AppcastError>(update::parseAppcast("")));
    EXPECT_TRUE(std::holds_alternative<update::AppcastError>(update::parseAppcast("<rss/>")));
}

TEST(Appcast, AnEmptyChannelHasNoItems)
{
    const auto parsed = update::parseAppcast("<rss><channel><title>x</title></channel></rss>");
    ASSERT_TRUE(std::holds_alternative<std::vector<update::AppcastItem>>(parsed));
    EXPECT_TRUE(std::get<std::vector<update::AppcastItem>>(parsed).empty());
}

TEST(Appcast, OffersTheNewestItemNewerThanTheRunningBuild)
{
    // Version parts count as numbers: 10 is above 9, so 1.10 beats 1.9, while a plain text
    // comparison would put 1.9 higher. The expected item is neither first nor last, so its
    // position alone can't select it.
    std::vector<update::AppcastItem> items(4);
    items[0].version = "1.9";
    items[1].version = "1.10";
    items[2].version = "1.2";
    items[3].version = "1.10.0";
    update::StandardVersionComparator comparator;

    auto found = update::newestUpdate(items, "1.2", comparator);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->version, "1.10"); // "1.10.0" is the same, the first one stays

    // Nothing is offered when the running build equals the highest item, is above them all, or the
    // list is empty.
    EXPECT_FALSE(update::newestUpdate(items, "1.10", comparator).has_value());
    EXPECT_FALSE(update::newestUpdate(items, "2", comparator).has_value());
    EXPECT_FALSE(update::newestUpdate({}, "1", comparator).has_value());
}

TEST(Appcast, ItemsShowTheirShortVersionOrElseTheBuild)
{
    update::AppcastItem item;
    item.version = "830";
    EXPECT_EQ(item.displayVersion(), "830");
    item.shortVersionString = "8.3.0";
    EXPECT_EQ(item.displayVersion(), "8.3.0");
}

} // namespace
