/*
 * Turns the bytes of an RSS feed into one outcome and, at best, one release to offer. ReadFeed()
 * parses the document and hands items in document order to Walk, which stops at the first
 * acceptable one and otherwise notes why an item was passed over. Those notes decide between up to
 * date and no usable item. Versions are compared as text runs of digits, so no number is too long.
 */
#include "updater/update_feed.h"

#include <limits>
#include <vector>

#include <pugixml.hpp>

#include "core/text.h"

namespace sorvane {

namespace {

// The digit runs of a version text, leading zeros dropped ("007" gives "7").
std::vector<std::string_view> DigitRuns(std::string_view text) {
  // The runs are views into the given text, which must outlive them. Everything else only
  // separates: "v1.04b2" gives 1, 4 and 2.
  std::vector<std::string_view> runs;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    // Stops one digit short of the end, so "000" becomes "0" and not an empty run.
    while (start + 1 < i && text[start] == '0')
      ++start;
    runs.push_back(text.substr(start, i - start));
  }
  return runs;
}

// -1, 0 or 1 for two digit runs without leading zeros ("" reads as 0).
int CompareRuns(std::string_view a, std::string_view b) {
  // Zero is emptied so that it equals a run missing from the shorter version.
  if (a == "0")
    a = {};
  if (b == "0")
    b = {};
  // Without leading zeros the longer run is the larger number: "10" beats "9" by length, and text
  // order decides only between equal lengths.
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Drops the prefix without resolving namespaces, so an element matches whatever prefix the feed
// binds.
std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool HasLocalName(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && EqualsNoCase(LocalName(node), name);
}

pugi::xml_node FindChild(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (HasLocalName(child, name))
      return child;
  return {};
}

// The first plain text child, unchanged; a CDATA section does not count.
std::string GetTextChild(const pugi::xml_node& node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata)
      return child.value();
  return {};
}

// A link with no language or the wanted one wins at once, even if its text is empty. Otherwise the
// first other link with text is used: with only "de" and "fr" present and "en" wanted, "de" is
// taken. Tags must match whole, so "en-US" does not satisfy "en".
std::string FindDescriptionURL(const pugi::xml_node& item, std::string_view language) {
  std::string fallback;
  for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
    if (!HasLocalName(child, "releaseNotesLink"))
      continue;
    const std::string_view lang = child.attribute("xml:lang").value();
    if (lang.empty() || EqualsNoCase(lang, language))
      return GetTextChild(child);
    if (fallback.empty())
      fallback = GetTextChild(child);
  }
  return fallback;
}

// Borrows its texts and the reading from ReadFeed() and must not outlive that call.
struct Walk {
  std::string_view running;
  std::string_view skipped;
  std::string_view language;
  FeedReading& reading;
  bool sawEnclosure = false;

  // True when the item is the offer.
  bool Item(const pugi::xml_node& item) {
    const pugi::xml_node enclosure = FindChild(item, "enclosure");
    if (!enclosure)
      return false;
    sawEnclosure = true;
    FeedItem found;
    // Attribute names, unlike element names, must match exactly, prefix and letter case included.
    found.installerUrl = enclosure.attribute("urlWin64").value();
    found.version = enclosure.attribute("sparkle:shortVersionString").value();
    if (found.version.empty())
      found.version = enclosure.attribute("sparkle:version").value();
    // A missing or unreadable length becomes 0. The item can still be offered, but Installable()
    // is then false.
    found.length = LeadingDecimal(enclosure.attribute("lengthWin64").value()).value_or(0);
    found.md5 = enclosure.attribute("MD5Win64").value();
    found.releaseNotesUrl = FindDescriptionURL(item, language);

    // Equal text is tested before numbers. Versions that differ in text but not in value, such as
    // 1.02 and 1.2, fall through to the next test and count as older.
    if (EqualsNoCase(running, found.version)) {
      reading.foundCurrentVersion = true;
      return false;
    }
    if (!VersionIsNewer(running, found.version)) {
      reading.foundOlderVersion = true;
      return false;
    }
    // Reached only for newer items, so a skipped version that is already running counts as
    // current.
    if (!skipped.empty() && EqualsNoCase(skipped, found.version)) {
      reading.foundSkippedVersion = true;
      return false;
    }
    reading.offer = std::move(found);
    return true;
  }
};

} // namespace

bool VersionIsNewer(std::string_view current, std::string_view candidate) {
  const std::vector<std::string_view> a = DigitRuns(current);
  const std::vector<std::string_view> b = DigitRuns(candidate);
  const size_t n = a.size() > b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int c = CompareRuns(i < a.size() ? a[i] : std::string_view(),
                              i < b.size() ? b[i] : std::string_view());
    if (c != 0)
      return c < 0;
  }
  // All runs are equal here, so only the count differs: going from 1.2 to 1.2.0 is newer, the
  // reverse is not.
  return b.size() > a.size();
}

std::optional<int64_t> LeadingDecimal(std::string_view text) {
  if (text.empty() || !IsDigit(text[0]))
    return std::nullopt;
  int64_t value = 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (char c : text) {
    if (!IsDigit(c))
      break;
    const int digit = c - '0';
    // Tests before multiplying, since signed overflow is undefined. With 922337203685477580 read
    // so far, a 7 still fits and an 8 gives none.
    if (value > (kMax - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool IsMd5Text(std::string_view text) {
  if (text.size() != 32)
    return false;
  for (char c : text) {
    if (!IsHexDigit(c))
      return false;
  }
  return true;
}

bool FeedItem::Installable() const {
  return installerUrl.size() > 8 &&
         EqualsNoCase(std::string_view(installerUrl).substr(0, 8), "https://") && length > 0 &&
         IsMd5Text(md5);
}

FeedReading ReadFeed(std::string_view body, std::string_view runningVersion,
                     std::string_view skippedVersion, std::string_view language) {
  FeedReading reading;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    reading.outcome = FeedReading::Outcome::BadDocument;
    reading.reason = std::string("The update feed is not valid XML: ") + parsed.description();
    return reading;
  }
  Walk walk{runningVersion, skippedVersion, language, reading};
  for (pugi::xml_node rss = doc.first_child(); rss; rss = rss.next_sibling()) {
    if (!HasLocalName(rss, "rss"))
      continue;
    for (pugi::xml_node channel = rss.first_child(); channel; channel = channel.next_sibling()) {
      if (!HasLocalName(channel, "channel"))
        continue;
      for (pugi::xml_node item = channel.first_child(); item; item = item.next_sibling()) {
        // An offer ends the walk, so later items are not looked at even if their version is
        // higher.
        if (HasLocalName(item, "item") && walk.Item(item)) {
          reading.outcome = FeedReading::Outcome::Offer;
          return reading;
        }
      }
    }
  }
  // One item that was current, older or skipped is enough for up to date, so a feed whose only
  // newer release is skipped gives that outcome.
  if (reading.foundCurrentVersion || reading.foundOlderVersion || reading.foundSkippedVersion) {
    reading.outcome = FeedReading::Outcome::UpToDate;
  } else {
    reading.outcome = FeedReading::Outcome::NoUsableItem;
    reading.reason = "The update feed names no release.";
  }
  return reading;
}

} // namespace sorvane
