// Appcast feeds: items, versions, information-only releases, and choosing the update.
#include "platform/appcast.h"

#include <gtest/gtest.h>

namespace zendra::platform {
namespace {

TEST(CompareVersions, NumericPartsTextPartsAndMissingParts) {
  struct Row {
    const char* a;
    const char* b;
    int expected;
  };
  for (const Row& r : {Row{"1.2", "1.2.0", 0}, Row{"1.2", "1.10", -1}, Row{"10", "9", 1},
                       Row{"2.0.1", "2.0", 1}, Row{"1.0b", "1.0a", 1}, Row{"", "0", 0}}) {
    EXPECT_EQ(compareVersions(r.a, r.b), r.expected) << r.a << " vs " << r.b;
    EXPECT_EQ(compareVersions(r.b, r.a), -r.expected) << r.b << " vs " << r.a;
  }
}

TEST(ParseAppcast, ReadsItemsAndChoosesTheHighestNewerBuild) {
  const QByteArray xml = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="urn:x"><channel>
  <item><title>A</title>
    <enclosure url="https://example.test/z-5.tar.gz" length="100" sparkle:version="5"
               sparkle:shortVersionString="1.5" sparkle:edSignature="AAEC"/></item>
  <item><title>B</title><sparkle:version>7</sparkle:version>
    <sparkle:shortVersionString>1.7</sparkle:shortVersionString>
    <enclosure url="z-7.tar.gz" length="200"/></item>
  <item><title>News</title><sparkle:version>9</sparkle:version>
    <sparkle:informationalUpdate/><link>https://example.test/news</link></item>
  <item><title>No version</title><enclosure url="x" length="1"/></item>
</channel></rss>)";
  const auto items = parseAppcast(xml, QUrl("https://example.test/feed/appcast.xml"));
  ASSERT_TRUE(items.ok());
  ASSERT_EQ(items->size(), 3u);
  const AppcastItem& a = (*items)[0];
  EXPECT_EQ(a.item.versionString, "5");
  EXPECT_EQ(a.item.displayVersionString, "1.5");
  EXPECT_EQ(a.length, 100u);
  EXPECT_EQ(a.signature, QByteArray::fromHex("000102"));
  EXPECT_FALSE(a.item.informationOnly);
  // Versions given as elements; a relative enclosure resolves against the feed.
  EXPECT_EQ((*items)[1].item.versionString, "7");
  EXPECT_EQ((*items)[1].item.displayVersionString, "1.7");
  EXPECT_EQ((*items)[1].archiveUrl, QUrl("https://example.test/feed/z-7.tar.gz"));
  EXPECT_TRUE((*items)[2].item.informationOnly);

  EXPECT_EQ(bestUpdate(*items, "6")->item.versionString, "9");
  EXPECT_EQ(bestUpdate(*items, "4")->item.versionString, "9");
  EXPECT_FALSE(bestUpdate(*items, "9").has_value());
}

TEST(ParseAppcast, BrokenXmlIsAnError) {
  const auto items = parseAppcast("<rss><channel><item>", QUrl("https://example.test/a.xml"));
  EXPECT_FALSE(items.ok());
  EXPECT_TRUE(parseAppcast("<rss><channel/></rss>", QUrl())->empty());
}

}  // namespace
}  // namespace zendra::platform
