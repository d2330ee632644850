/*
 * Checks how a release feed is read, with no network and no engine: first the comparison of
 * versions and the parsing of lengths and digests, then ReadFeed's choice of item, enclosure and
 * notes link and its outcome for broken or hostile documents. Item and Feed build the surrounding
 * XML, so that a case spells out only what it varies. ReadFeed is given 4.0.3 as the running
 * version throughout, and that decides which items count as newer.
 */
#include "updater/update_feed.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

TEST(VersionIsNewer, ComparesDigitRunsOfAnyLength) {
  struct Case {
    const char* current;
    const char* candidate;
    bool newer;
  } const cases[] = {
      {"4.0.3", "5.0", true},
      {"4.0.3", "4.0.1", false},
      {"4.0.3", "4.0.3", false},
      {"4.0.3", "4.0.3.0", true}, // more runs, all equal
      {"4.0.3.0", "4.0.3", false},
      {"4.0.3", "4.0.03", false},
      {"4.0.3", "4", false},
      {"4.0.3", "5.0b1", true},
      {"4.0.3", "V4.1", true},
      {"4.0.3", "", false},
      {"4.0.3", "4.0.10", true}, // numbers, not text: 10 > 3
      {"1.9", "1.10", true},
      {"1.0", "1.007", true},
      // Runs far beyond 64 bits compare by length, then by digits.
      {"1.99999999999999999999999", "1.100000000000000000000000", true},
      {"1.100000000000000000000000", "1.99999999999999999999999", false},
      {"1.0000000000000000000000000000000000005", "1.6", true},
      {"2.\xd9\xa3", "2.3", true}, // digits of other scripts are not digits
  };
  // Leading zeros do not count towards a run's length: the long run of zeros ending in 5 is just
  // 5, so 1.6 is newer. In the last case the current version has the single run 2, so 2.3 wins by
  // having one run more.
  for (const Case& c : cases)
    EXPECT_EQ(VersionIsNewer(c.current, c.candidate), c.newer)
        << c.current << " -> " << c.candidate;
}

// Reading stops at the first character that is not a digit, so 12.9 gives 12. No digit at the
// start gives no value, and so does a number one above INT64_MAX, which is neither wrapped nor
// capped.
TEST(LeadingDecimal, ReadsTheNumberAtTheStartOnly) {
  EXPECT_EQ(LeadingDecimal("12345678"), 12345678);
  EXPECT_EQ(LeadingDecimal("12.9"), 12);
  EXPECT_EQ(LeadingDecimal(""), std::nullopt);
  EXPECT_EQ(LeadingDecimal("abc"), std::nullopt);
  EXPECT_EQ(LeadingDecimal("-5"), std::nullopt);
  EXPECT_EQ(LeadingDecimal("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(LeadingDecimal("9223372036854775808"), std::nullopt);
  // A digest is 32 hex digits in either case; the two refused texts have 31 digits, and a g in the
  // last place.
  EXPECT_TRUE(IsMd5Text("0123456789abcdefABCDEF0123456789"));
  EXPECT_FALSE(IsMd5Text("0123456789abcdefABCDEF012345678"));
  EXPECT_FALSE(IsMd5Text("0123456789abcdefABCDEF012345678g"));
}

// Builds an item that is installable as it stands. It names the version sparkle:shortVersionString
// where other cases use sparkle:version, so both attributes are exercised. extra goes before the
// enclosure, enclosureExtra inside its tag.
std::string Item(const std::string& version, const std::string& extra = "",
                 const std::string& enclosureExtra = "") {
  return "<item>" + extra + "<enclosure sparkle:shortVersionString=\"" + version +
         "\" urlWin64=\"https://h/s-" + version +
         ".exe\" lengthWin64=\"10\" MD5Win64=\"0123456789abcdef0123456789abcdef\" " +
         enclosureExtra + "/></item>";
}

std::string Feed(const std::string& items) {
  return "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://x/sparkle\"><channel>" + items +
         "</channel></rss>";
}

// The first newer item wins, not the highest: with 4.0.1, 5.0 and 6.0 in that order, 5.0 is
// offered. A skipped version is passed over and the search goes on, so 4.5 is offered after a
// skipped 5.0.
TEST(ReadFeed, OffersTheFirstNewerItemInDocumentOrder) {
  using O = FeedReading::Outcome;
  struct Case {
    const char* name;
    // A std::string rather than a C string, because the binary case begins with a NUL byte that
    // would end a C string at once.
    std::string body;
    const char* skipped;
    // UpToDate means that an enclosure was found but none is newer or unskipped; an enclosure
    // without a version falls here too. NoUsableItem covers a missing enclosure, a missing channel
    // and a root other than rss, while BadDocument is for input that cannot be read as XML.
    O outcome;
    const char* offered;
  } const cases[] = {
      {"older then newer", Feed(Item("4.0.1") + Item("5.0") + Item("6.0")), "", O::Offer, "5.0"},
      {"newest first", Feed(Item("6.0") + Item("5.0")), "", O::Offer, "6.0"},
      {"same version", Feed(Item("4.0.3")), "", O::UpToDate, ""},
      {"only older", Feed(Item("4.0.03") + Item("4")), "", O::UpToDate, ""},
      {"skipped version passed over", Feed(Item("5.0") + Item("4.5")), "5.0", O::Offer, "4.5"},
      {"only the skipped version", Feed(Item("5.0")), "5.0", O::UpToDate, ""},
      {"no enclosure", Feed("<item><title>x</title></item>"), "", O::NoUsableItem, ""},
      {"no channel", "<rss/>", "", O::NoUsableItem, ""},
      {"other root", "<feed><channel>" + Item("9.0") + "</channel></feed>", "", O::NoUsableItem,
       ""},
      {"names in any case",
       "<RSS><Channel><ITEM><Enclosure sparkle:version=\"7\"/></ITEM>"
       "</Channel></RSS>",
       "", O::Offer, "7"},
      {"no version at all counts as older",
       Feed("<item><enclosure urlWin64=\"https://h/x\"/></item>"), "", O::UpToDate, ""},
      {"html page", "<html><body>Not found</body>", "", O::BadDocument, ""},
      {"empty body", "", "", O::BadDocument, ""},
      {"binary bytes", std::string("\x00\xff\xfe<rss>\x01", 8), "", O::BadDocument, ""},
      {"unclosed elements", "<rss><channel><item><enclosure sparkle:version=\"9\"", "",
       O::BadDocument, ""},
  };
  for (const Case& c : cases) {
    const FeedReading r = ReadFeed(c.body, "4.0.3", c.skipped);
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    EXPECT_EQ(r.outcome == O::Offer ? r.offer.version : "", c.offered) << c.name;
    // These outcomes are failures rather than "nothing new", and the reason is what the user's
    // message and the log row are made from.
    if (r.outcome == O::NoUsableItem || r.outcome == O::BadDocument) {
      EXPECT_FALSE(r.reason.empty()) << c.name;
    }
  }
}

TEST(ReadFeed, TakesTheEnclosureAttributesAsWritten) {
  const FeedReading r =
      ReadFeed(Feed("<item><enclosure sparkle:version=\"5\" URLWIN64=\"https://h/a.exe\" "
                    "lengthWin64=\"12.9\" MD5Win64=\"ABCDEF0123456789abcdef0123456789\"/>"
                    "<enclosure sparkle:version=\"6\"/></item>"),
               "4.0.3", "");
  ASSERT_EQ(r.outcome, FeedReading::Outcome::Offer);
  EXPECT_EQ(r.offer.version, "5");     // the first enclosure counts
  EXPECT_EQ(r.offer.installerUrl, ""); // attribute names are exact
  EXPECT_EQ(r.offer.length, 12);
  // Length and digest are both good here; the empty address alone makes the item not installable.
  EXPECT_FALSE(r.offer.Installable());

  // Installable asks for an https address, a length and a well-formed digest together, and each
  // refused case spoils one of them. The length of twenty nines is above INT64_MAX and so counts
  // as no length.
  struct Case {
    const char* enclosure;
    bool installable;
  } const installCases[] = {
      {"urlWin64=\"https://h/a.exe\" lengthWin64=\"10\" "
       "MD5Win64=\"0123456789abcdef0123456789abcdef\"",
       true},
      {"urlWin64=\"https://h/a.exe\" lengthWin64=\"10\"", false}, // no digest
      {"urlWin64=\"https://h/a.exe\" lengthWin64=\"10\" MD5Win64=\"abc\"", false},
      {"urlWin64=\"https://h/a.exe\" MD5Win64=\"0123456789abcdef0123456789abcdef\"", false},
      {"urlWin64=\"http://h/a.exe\" lengthWin64=\"10\" "
       "MD5Win64=\"0123456789abcdef0123456789abcdef\"",
       false},
      {"urlWin64=\"https://h/a.exe\" lengthWin64=\"99999999999999999999\" "
       "MD5Win64=\"0123456789abcdef0123456789abcdef\"",
       false},
  };
  for (const auto& c : installCases) {
    const FeedReading one = ReadFeed(
        Feed(std::string("<item><enclosure sparkle:version=\"5\" ") + c.enclosure + "/></item>"),
        "4.0.3", "");
    // An item that cannot be installed is still offered; only Installable turns false.
    ASSERT_EQ(one.outcome, FeedReading::Outcome::Offer) << c.enclosure;
    EXPECT_EQ(one.offer.Installable(), c.installable) << c.enclosure;
  }
}

// A link in the language asked for comes first, compared without regard to case, then one without
// a language, then the first in the document. With de and fr links and neither asked for, de is
// chosen. The element's prefix is ignored, blanks around the address are kept, and CDATA text is
// not taken.
TEST(ReadFeed, ChoosesTheReleaseNotesLinkByLanguage) {
  struct Case {
    const char* links;
    const char* chosen;
    // Matches none of the languages in the table, so cases that leave it out test the fallbacks.
    const char* language = "?";
  } const cases[] = {
      {"<releaseNotesLink xml:lang=\"de\">https://de</releaseNotesLink>"
       "<releaseNotesLink>https://any</releaseNotesLink>",
       "https://any"},
      {"<releaseNotesLink xml:lang=\"de\">https://de</releaseNotesLink>"
       "<releaseNotesLink xml:lang=\"fr\">https://fr</releaseNotesLink>",
       "https://de"},
      {"<releaseNotesLink xml:lang=\"\">https://e</releaseNotesLink>", "https://e"},
      {"<releaseNotesLink xml:lang=\"DE\">https://de</releaseNotesLink>"
       "<releaseNotesLink>https://any</releaseNotesLink>",
       "https://de", "de"}, // matches the language asked for
      {"", ""},
      {"<releaseNotesLink><![CDATA[https://cdata]]></releaseNotesLink>", ""},
      {"<sp:releaseNotesLink xmlns:sp=\"x\">\n https://p </sp:releaseNotesLink>", "\n https://p "},
  };
  for (const Case& c : cases) {
    const FeedReading r = ReadFeed(Feed(Item("5.0", c.links)), "4.0.3", "", c.language);
    ASSERT_EQ(r.outcome, FeedReading::Outcome::Offer) << c.links;
    EXPECT_EQ(r.offer.releaseNotesUrl, c.chosen) << c.links;
  }
}

TEST(ReadFeed, SurvivesHostileDocuments) {
  // Deep nesting, entity tricks, a huge attribute and doctype games: an
  // outcome for each, no crash, no expansion.
  std::string deep;
  // 200000 elements that are never closed: a reader that called itself for each level could run
  // out of stack.
  for (int i = 0; i < 200000; ++i)
    deep += "<a>";
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
      "<rss><channel><item><enclosure sparkle:version=\"&c;\"/></item></channel></rss>";
  const std::string external = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                               "<rss><channel><item><releaseNotesLink>&x;</releaseNotesLink>"
                               "<enclosure sparkle:version=\"9\"/></item></channel></rss>";
  std::string manyItems = "<rss><channel>";
  for (int i = 0; i < 20000; ++i)
    manyItems += "<item><enclosure sparkle:version=\"1." + std::to_string(i) + "\"/></item>";
  manyItems += "</channel></rss>";
  // 1048576 nines: far too long for an integer, yet newer than 4.0.3 because its first run is
  // longer.
  const std::string bigVersion =
      Feed("<item><enclosure sparkle:version=\"" + std::string(1 << 20, '9') + "\"/></item>");

  EXPECT_EQ(ReadFeed("<rss>" + deep, "4.0.3", "").outcome, FeedReading::Outcome::BadDocument);
  // a is 10 characters, b ten times a and c eight times b, so a version of 800 characters would
  // mean that the entities had been expanded.
  EXPECT_NE(ReadFeed(laughs, "4.0.3", "").offer.version.size(), 800u);
  const FeedReading ext = ReadFeed(external, "4.0.3", "");
  // The password file of a Unix system names root, so that word in the address would show that the
  // file had been read.
  EXPECT_EQ(ext.offer.releaseNotesUrl.find("root"), std::string::npos);
  // The versions run from 1.0 to 1.19999, all below 4, so every one of the 20000 items is looked
  // at before the answer.
  EXPECT_EQ(ReadFeed(manyItems, "4.0.3", "").outcome, FeedReading::Outcome::UpToDate);
  EXPECT_EQ(ReadFeed(bigVersion, "4.0.3", "").outcome, FeedReading::Outcome::Offer);
}

} // namespace
} // namespace sorvane
