// Reading the update feed (RSS) and comparing version texts. Pure functions:
// the feed's bytes are untrusted and any bytes give an outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// True when `candidate` is a newer version than `current`. Both are cut into
// runs of ASCII digits compared as numbers of any length; with all runs equal
// the one with more runs is newer (1.2.0 is newer than 1.2).
bool VersionIsNewer(std::string_view current, std::string_view candidate);

// The number at the start of a decimal text ("12.9" gives 12); none when
// there is no digit or the value does not fit.
std::optional<int64_t> LeadingDecimal(std::string_view text);

// 32 hexadecimal digits, either letter case.
bool IsMd5Text(std::string_view text);

// One release as the feed describes it.
struct FeedItem {
  std::string version;
  std::string releaseNotesUrl;
  std::string installerUrl;
  int64_t length = 0; // 0 when the feed gives none
  std::string md5;
  // An https installer address, a length above 0 and a 32-digit digest.
  bool Installable() const;
};

struct FeedReading {
  enum class Outcome {
    Offer,        // `offer` holds the first newer item
    UpToDate,     // items with the running or an older version, none newer
    NoUsableItem, // no rss root, channel, item or enclosure
    BadDocument,  // not well-formed XML
  };
  Outcome outcome = Outcome::NoUsableItem;
  FeedItem offer;
  bool foundCurrentVersion = false;
  bool foundOlderVersion = false;
  bool foundSkippedVersion = false;
  std::string reason; // why nothing usable was read
};

// Walks rss > channel > item in document order and offers the first item
// newer than `runningVersion`. An item whose version equals `skippedVersion`
// (letter case ignored) is passed over unless `skippedVersion` is empty.
// `language` chooses among release-notes links tagged with xml:lang.
FeedReading ReadFeed(std::string_view body, std::string_view runningVersion,
                     std::string_view skippedVersion, std::string_view language = "?");

} // namespace sorvane
