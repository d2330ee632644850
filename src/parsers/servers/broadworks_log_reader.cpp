#include "parsers/servers/broadworks_log_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/byte_scan.h"
#include "core/civil_day_memo.h"
#include "core/no_inline.h"
#include "core/text.h"
#include "core/text_shape.h"
#include "core/time_model.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kEntryLead = " | Sip";
constexpr std::string_view kHostMarker = "Hostname: ";
// Lines after the entry line within which its address line stands.
constexpr int64_t kAddressWindow = 4;

// The offsets (minutes east of UTC) of the zone names that follow a stamp.
struct ZoneRow {
  std::string_view name;
  int64_t minutes;
};
// clang-format off
constexpr ZoneRow kZones[] = {
    {.name = "UTC", .minutes = 0},
    {.name = "GMT", .minutes = 0},
    {.name = "WET", .minutes = 0},
    {.name = "WEST", .minutes = 60},
    {.name = "BST", .minutes = 60},
    {.name = "CET", .minutes = 60},
    {.name = "CEST", .minutes = 120},
    {.name = "MET", .minutes = 60},
    {.name = "MEST", .minutes = 120},
    {.name = "EET", .minutes = 120},
    {.name = "EEST", .minutes = 180},
    {.name = "MSK", .minutes = 180},
    {.name = "SGT", .minutes = 480},
    {.name = "HKT", .minutes = 480},
    {.name = "AWST", .minutes = 480},
    {.name = "JST", .minutes = 540},
    {.name = "KST", .minutes = 540},
    {.name = "ACST", .minutes = 570},
    {.name = "ACDT", .minutes = 630},
    {.name = "AEST", .minutes = 600},
    {.name = "AEDT", .minutes = 660},
    {.name = "NZST", .minutes = 720},
    {.name = "NZDT", .minutes = 780},
    {.name = "BRT", .minutes = -180},
    {.name = "ART", .minutes = -180},
    {.name = "NST", .minutes = -210},
    {.name = "NDT", .minutes = -150},
    {.name = "AST", .minutes = -240},
    {.name = "ADT", .minutes = -180},
    {.name = "EST", .minutes = -300},
    {.name = "EDT", .minutes = -240},
    {.name = "CST", .minutes = -360},
    {.name = "CDT", .minutes = -300},
    {.name = "MST", .minutes = -420},
    {.name = "MDT", .minutes = -360},
    {.name = "PST", .minutes = -480},
    {.name = "PDT", .minutes = -420},
    {.name = "AKST", .minutes = -540},
    {.name = "AKDT", .minutes = -480},
    {.name = "HST", .minutes = -600},
};
// clang-format on

// The digits at `at` (at least one), at most 999,999 in value; `at` moves
// past them. None when there is no digit.
std::optional<int64_t> Digits(std::string_view line, size_t& at) {
  const size_t start = at;
  int64_t value = 0;
  for (; at < line.size() && IsDigit(line[at]); ++at)
    value = std::min<int64_t>(value * 10 + (line[at] - '0'), 999'999);
  if (at == start)
    return std::nullopt;
  return value;
}

// The "yyyy.m.d h:m:s:ms" at `start`: its seven numbers, each at most
// 999,999; `end` is set past it. Every run of digits here is followed by a
// fixed non-digit, so the first way the text can be read is the only one.
std::optional<std::array<int64_t, 7>> StampAt(std::string_view line, size_t start, size_t& end) {
  constexpr std::string_view kSeparators = ".. :::";
  std::array<int64_t, 7> fields{};
  // The common shape, two digits from the month to the second, read at
  // their places: the same numbers as the reading below.
  static constexpr TextShape kUsual("dddd.dd.dd dd:dd:dd:");
  if (line.size() - start > kUsual.size() && kUsual.At(line, start)) {
    const char* const p = line.data() + start;
    fields[0] = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    for (size_t f = 1; f < 6; ++f)
      fields[f] = (p[3 * f + 2] - '0') * 10 + (p[3 * f + 3] - '0');
    size_t at = start + kUsual.size();
    const std::optional<int64_t> ms = Digits(line, at);
    if (!ms)
      return std::nullopt;
    fields[6] = *ms;
    end = at;
    return fields;
  }
  if (line.size() - start < 5)
    return std::nullopt;
  for (size_t i = 0; i < 4; ++i) {
    if (!IsDigit(line[start + i]))
      return std::nullopt;
    fields[0] = fields[0] * 10 + (line[start + i] - '0');
  }
  size_t at = start + 4;
  for (size_t f = 1; f < 7; ++f) {
    if (at >= line.size() || line[at] != kSeparators[f - 1])
      return std::nullopt;
    const std::optional<int64_t> value = Digits(line, ++at);
    if (!value)
      return std::nullopt;
    fields[f] = *value;
  }
  end = at;
  return fields;
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The entry line's time as the log states it.
struct EntryStamp {
  enum class Kind { kNone, kNoZone, kKnownZone, kUnknownZone };
  Kind kind = Kind::kNone;
  int64_t utcMsec = 0;   // ms since 1970, UTC (a zone read, or UTC for an unknown one)
  std::string_view zone; // the name after the stamp
};

// The first "yyyy.m.d h:m:s:ms" of the line and the zone name (letters
// after one blank) that follows it.
EntryStamp ReadEntryStamp(std::string_view line, CivilDayMemo& days) {
  EntryStamp stamp;
  // The year's four digits stand just before a '.'.
  // Mostly the stamp starts the line.
  const size_t firstDot = line.size() > 4 && line[4] == '.' ? 4 : line.find('.', 4);
  for (size_t dot = firstDot; dot != npos; dot = line.find('.', dot + 1)) {
    size_t end = 0;
    const std::optional<std::array<int64_t, 7>> f = StampAt(line, dot - 4, end);
    if (!f)
      continue;
    size_t zoneEnd = end + 1;
    while (zoneEnd < line.size() && IsAsciiLetter(line[zoneEnd]))
      ++zoneEnd;
    if (end >= line.size() || line[end] != ' ' || zoneEnd == end + 1) {
      stamp.kind = EntryStamp::Kind::kNoZone;
      return stamp;
    }
    stamp.zone = line.substr(end + 1, zoneEnd - end - 1);
    int64_t minutes = 0;
    stamp.kind = EntryStamp::Kind::kUnknownZone;
    for (const ZoneRow& row : kZones) {
      if (EqualsNoCase(row.name, stamp.zone)) {
        minutes = row.minutes;
        stamp.kind = EntryStamp::Kind::kKnownZone;
        break;
      }
    }
    const int64_t seconds = days.Seconds1904((*f)[0], (*f)[1], (*f)[2], (*f)[3], (*f)[4], (*f)[5]);
    stamp.utcMsec =
        std::max<int64_t>(0, (seconds - kSeconds1904To1970 - minutes * 60) * 1000 + (*f)[6]);
    return stamp;
  }
  return stamp;
}

// Whether the line holds an entry marker: " | Sip", any further letters of
// the category ("SipMedia") and " | ". Found from its '|', which message
// text hardly ever has.
// `bar` is the line's first '|' after its first byte (npos: none).
bool HasEntryMarkerFrom(std::string_view line, size_t bar) {
  for (; bar != npos; bar = line.find('|', bar + 1)) {
    if (line.substr(bar - 1, kEntryLead.size()) != kEntryLead)
      continue;
    size_t at = bar - 1 + kEntryLead.size();
    while (at < line.size() && IsAsciiLetter(line[at]))
      ++at;
    if (line.substr(at, 3) == " | ")
      return true;
  }
  return false;
}

bool HasEntryMarker(std::string_view line) {
  return HasEntryMarkerFrom(line, line.find('|', 1));
}

// Whether the line is a log entry line of any category: it starts with a
// stamp and has " | " after it.
SORVANE_NOINLINE bool StampAndBarFollow(std::string_view line) {
  size_t end = 0;
  return StampAt(line, 0, end) && line.find(" | ", end) != npos;
}
inline bool IsStampedEntryLine(std::string_view line) {
  // Most lines fail the first tests, on every body line.
  return line.size() >= 5 && IsDigit(line[0]) && line[4] == '.' && StampAndBarFollow(line);
}

struct FarEnd {
  std::string_view address, port;
};

// The first place of `lead` in `line`, any letter case: the first as
// written (`exact`, line.find(lead)), unless one in another case starts
// before it, at a byte that reads as its first.
size_t FirstNoCase(std::string_view line, std::string_view lead, size_t exact) {
  if (exact == npos)
    return FindNoCase(line, lead);
  const char first = ToLowerAscii(lead.front());
  for (size_t i = 0; i < exact; ++i)
    if (ToLowerAscii(line[i]) == first)
      return FindNoCase(line.substr(0, exact + lead.size()), lead);
  return exact;
}

#if defined(SORVANE_BYTE_SCAN_SSE2)
// The far end "d.d.d.d:p" at `start`, read from the classes of the sixteen
// bytes from there (or the line's last sixteen): 1 with `far` set, 0 when
// there is none, -1 when those bytes do not tell (the line is shorter, or a
// digit run reaches past them). The same reading as the byte by byte one.
int FarEndInWindow(std::string_view line, size_t start, FarEnd& far) {
  if (line.size() < 16)
    return -1;
  const size_t from = std::min(start, line.size() - 16);
  const bool endsLine = from + 16 == line.size();
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + from));
  const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
  const unsigned digits = mask(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                             _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1))));
  const unsigned dots = mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
  const unsigned colons = mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')));
  unsigned at = static_cast<unsigned>(start - from);
  unsigned colon = 0;
  // Four digit runs with a '.' between them, then ':' and the port's.
  for (int part = 0;; ++part) {
    const unsigned run = static_cast<unsigned>(std::countr_one(digits >> at));
    if (at + run == 16 && !endsLine)
      return -1;
    if (run == 0)
      return 0;
    at += run;
    if (part == 4) {
      far = FarEnd{line.substr(start, from + colon - start),
                   line.substr(from + colon + 1, at - colon - 1)};
      return 1;
    }
    if (at == 16 || (((part < 3 ? dots : colons) >> at) & 1) == 0)
      return 0;
    colon = at++;
  }
}
#endif

// The address and port after the first `lead` ("SIP Bytes OUT to ", any
// letter case) that has "d.d.d.d:p" after it; the digit runs end at a fixed
// non-digit or take all digits. `exact` is line.find(lead).
std::optional<FarEnd> FarEndAfter(std::string_view line, std::string_view lead, size_t exact) {
  for (size_t p = FirstNoCase(line, lead, exact); p != npos; p = FindNoCase(line, lead, p + 1)) {
#if defined(SORVANE_BYTE_SCAN_SSE2)
    FarEnd far;
    const int read = FarEndInWindow(line, p + lead.size(), far);
    if (read == 1)
      return far;
    if (read == 0)
      continue;
#endif
    // Four digit runs with a '.' between them, then ':' and the port's.
    const char* const start = line.data() + p + lead.size();
    const char* const end = line.data() + line.size();
    const char* at = start;
    for (int part = 0;; ++part) {
      const char* const from = at;
      while (at != end && IsDigit(*at))
        ++at;
      if (at == from)
        break;
      if (part == 4)
        return FarEnd{std::string_view(start, static_cast<size_t>(from - 1 - start)),
                      std::string_view(from, static_cast<size_t>(at - from))};
      if (at == end || *at != (part < 3 ? '.' : ':'))
        break;
      ++at;
    }
  }
  return std::nullopt;
}

// The host name as the learnt description of the last message's node; a
// description the user typed stays.
void DescribeLastNode(const ParseContext& ctx, const BroadworksLogState& s) {
  if (!s.hostName.Peek().empty() && !s.lastNodeId.Peek().empty())
    ctx.deviceAliasList.SetLearntDescriptionForIp(s.lastNodeId.Peek(), s.hostName.Peek());
}

// A value the file read before it wrote it reads the same after `s` when
// `s` holds what an empty state holds.
template <typename T> bool ReadsAlikeAfter(const CarriedValue<T>& s, const CarriedValue<T>& part) {
  return !part.ReadBeforeWritten() || s.Peek() == T{};
}

template <typename T> void CarryOnValue(CarriedValue<T>& s, const CarriedValue<T>& part) {
  if (part.Written())
    s = part.Peek();
}

class BroadworksLogReader {
public:
  static constexpr bool kEndLogLine = true;
  static constexpr bool kKeepsViews = true;

  // `piece` is the text of the lines to read, the one after them left out;
  // `startsFile`: they begin at the file's first line.
  BroadworksLogReader(const ParseContext& ctx, const SourceFileRef& file, std::string_view piece,
                      bool startsFile)
      : ctx_(ctx), file_(file), carried_(ctx.state.carried.Get<BroadworksLogState>()),
        piece_(piece) {
    if (startsFile) {
      carried_.hostName.clear();
      carried_.lastNodeId.clear();
      carried_.lastTime = int64_t{0};
      carried_.unknownZoneLogged = false;
    }
    if (piece.empty())
      return;
    pieceAt_ = reinterpret_cast<uintptr_t>(piece.data());
    barFrom_ = pieceAt_;
    pieceEnd_ = pieceAt_ + piece.size();
    nextBar_ = NextBar(0);
  }

  int StartsEntry(std::string_view line) {
    const size_t host = line.find(kHostMarker);
    if (host != npos) {
      carried_.hostName = Trim(line.substr(host + kHostMarker.size()));
      return 0;
    }
    if (!HoldsEntryMarker(line))
      return 0;
    entry_ = EntryState{};
    entry_.line = line;
    return 1;
  }

  BodyEnd EndsBody(int, std::string_view line) {
    // An entry never reaches into the next one, of whatever category.
    if (IsStampedEntryLine(line) || HoldsEntryMarker(line))
      return BodyEnd::kGiveBack;
    entry_.drop = true;
    if (entry_.direction.empty())
      return BeforeAddress(line);
    if (line.empty()) {
      if (entry_.blankSeen)
        return BodyEnd::kTake;
      entry_.blankSeen = true;
      entry_.blankPending = entry_.hasText;
      entry_.runs = entry_.runs && !entry_.blankPending;
      return BodyEnd::kNo;
    }
    entry_.drop = false;
    return BodyEnd::kNo;
  }

  bool KeepsLine(int, std::string_view) const { return true; }

  // The message text is the file's own text while its lines follow one
  // another there with nothing trimmed (the one empty line before the body
  // included); only then is it copied into `body`.
  void AppendLine(int, std::string& body, std::string_view line) {
    if (entry_.drop)
      return;
    // The usual line: right after the text in the file, one line end
    // between them, nothing to trim (a kept line is not empty).
    if (entry_.runs && line.data() == entry_.textEnd + 1 && *entry_.textEnd == '\n' &&
        !IsSpace(line.front()) && !IsSpace(line.back())) {
      entry_.textEnd = line.data() + line.size();
      return;
    }
    const bool first = !entry_.hasText;
    entry_.hasText = true;
    // The one empty line between the headers and the body.
    const size_t gap = first ? 0 : entry_.blankPending ? 2 : 1;
    entry_.blankPending = false;
    // Message lines seldom have blanks at either end.
    const bool trimmed = !line.empty() && !IsSpace(line.front()) && !IsSpace(line.back());
    const bool follows = entry_.inFile && FollowsInStore(entry_.Text(), line, gap);
    if (trimmed && (first || follows)) {
      if (first)
        entry_.textBegin = line.data();
      entry_.textEnd = line.data() + line.size();
      entry_.inFile = true;
      entry_.runs = true;
      return;
    }
    entry_.runs = false;
    if (first) {
      body.clear();
    } else if (entry_.inFile) {
      body.assign(entry_.Text());
      entry_.inFile = false;
    }
    body.append(gap, '\n');
    body.append(trimmed ? line : Trim(line));
  }

  void Entry(int, std::string&& body, int64_t lineNumber) {
    if (entry_.direction.empty())
      return;
    const int64_t time = EntryTime(entry_.line);
    std::string_view text;
    if (entry_.inFile)
      text = entry_.Text();
    else if (entry_.hasText)
      text = body;
    auto message =
        ctx_.state.New<SIPMessage>(ctx_.debugLog, SipSplitText{.text = text,
                                                               .sourceIp = entry_.addrA,
                                                               .destinationIp = entry_.addrB,
                                                               .epochMsec = time,
                                                               .rxTx = entry_.direction});
    carried_.lastNodeId = message->GetNodeId();
    KeepSipCall(ctx_, message, file_, lineNumber);
  }

  // A piece read apart from the pieces before it has only what it saw
  // itself; the load ends its file with what all the pieces left
  // (EndBroadworksPieces). The values are looked at, not read: using them
  // here makes no piece read again.
  void AtEnd() { DescribeLastNode(ctx_, carried_); }

private:
  // HasEntryMarker, where a line of the piece with no '|' needs no search:
  // the piece's next '|' is looked for once for all the lines before it,
  // and a line that holds it starts its search there.
  bool HoldsEntryMarker(std::string_view line) {
    const auto start = reinterpret_cast<uintptr_t>(line.data());
    // The usual line: between the place searched from and the next '|'.
    if (start >= barFrom_ && start + line.size() <= nextBar_)
      return false;
    if (start < barFrom_ || line.size() > pieceEnd_ - start)
      return HasEntryMarker(line);
    if (start > nextBar_) {
      barFrom_ = start;
      nextBar_ = NextBar(start - pieceAt_);
    }
    if (nextBar_ >= start + line.size())
      return false;
    // The line's first '|'.
    const size_t bar = nextBar_ - start;
    return HasEntryMarkerFrom(line, bar == 0 ? line.find('|', 1) : bar);
  }

  // The place of the piece's first '|' at or after `offset`, its end when
  // there is none.
  uintptr_t NextBar(size_t offset) const {
    const size_t bar = piece_.find('|', offset);
    return pieceAt_ + (bar == npos ? piece_.size() : bar);
  }

  // EndsBody on a line while no address line was read: the lines before it
  // (a correlation id, an empty line, a byte count) are no message text.
  // Out of line: the per-line path of the message lines stays short.
  SORVANE_NOINLINE BodyEnd BeforeAddress(std::string_view line) {
    ++entry_.bodyLines;
    if (ReadAddressLine(line))
      return BodyEnd::kNo;
    // No address line near the entry line: no message.
    return entry_.bodyLines < kAddressWindow ? BodyEnd::kNo : BodyEnd::kTake;
  }

  // The direction an address line's lead gives, and the far end after the
  // lead at `at` (npos: none) where one stands there.
  bool TakeAddressLine(std::string_view line, std::string_view lead, size_t at, bool out) {
    entry_.direction = out ? "TX" : "RX";
    if (const std::optional<FarEnd> far = FarEndAfter(line, lead, at)) {
      (out ? entry_.addrB : entry_.addrA) = far->address;
      (out ? entry_.portB : entry_.portA) = far->port;
    }
    return true;
  }

  // Takes the direction and far end of an address line; false for any other
  // line.
  bool ReadAddressLine(std::string_view line) {
    constexpr std::string_view kBytes = "SIP Bytes ";
    constexpr std::string_view kOutTo = "SIP Bytes OUT to ";
    constexpr std::string_view kInFrom = "SIP Bytes IN from ";
    // Both words and both leads start with "SIP Bytes ": a line without it
    // is no address line, and they all stand at or after its first place.
    const size_t bytes = line.find(kBytes);
    if (bytes == npos)
      return false;
    const std::string_view rest = line.substr(bytes);
    // The usual lines: the lead right there; no "SIP Bytes OUT" can start
    // inside "SIP Bytes IN from ", whose only 'S' is its first byte.
    if (rest.starts_with(kOutTo))
      return TakeAddressLine(line, kOutTo, bytes, true);
    if (rest.starts_with(kInFrom) && !Contains(rest.substr(kInFrom.size()), kOutTo.substr(0, 13)))
      return TakeAddressLine(line, kInFrom, bytes, false);
    if (Contains(rest, kOutTo.substr(0, 13)))
      return TakeAddressLine(line, kOutTo,
                             rest.starts_with(kOutTo) ? bytes : line.find(kOutTo, bytes), true);
    if (Contains(rest, kInFrom.substr(0, 12)))
      return TakeAddressLine(line, kInFrom,
                             rest.starts_with(kInFrom) ? bytes : line.find(kInFrom, bytes), false);
    return false;
  }

  // The entry's time in ms since 1970, UTC: the stamp read in the zone named
  // after it, an unknown zone as UTC; an entry line without a stamp or zone
  // takes the time of the entry before.
  int64_t EntryTime(std::string_view line) {
    const EntryStamp stamp = ReadEntryStamp(line, days_);
    switch (stamp.kind) {
    case EntryStamp::Kind::kNone:
    case EntryStamp::Kind::kNoZone:
      return carried_.lastTime;
    case EntryStamp::Kind::kUnknownZone:
      if (!carried_.unknownZoneLogged.get()) {
        carried_.unknownZoneLogged = true;
        LogIntake(ctx_.debugLog, " BroadWorks log: time zone \"" + std::string(stamp.zone) +
                                     "\" is unknown; its times are read as UTC");
      }
      break;
    case EntryStamp::Kind::kKnownZone:
      break;
    }
    carried_.lastTime = stamp.utcMsec;
    return stamp.utcMsec;
  }

  struct EntryState {
    std::string_view line;
    int64_t bodyLines = 0; // up to the address line
    // Views into the entry's lines, which the line store keeps.
    std::string_view direction;
    std::string_view addrA, portA, addrB, portB;
    bool hasText = false; // a message line was kept
    bool blankSeen = false;
    bool blankPending = false;
    bool drop = false;   // the line at hand is not message text
    bool inFile = false; // the text so far is Text(), a span of the file
    // inFile with no empty line pending: a line right after the span
    // extends it.
    bool runs = false;
    const char* textBegin = nullptr;
    const char* textEnd = nullptr;
    std::string_view Text() const {
      return std::string_view(textBegin, static_cast<size_t>(textEnd - textBegin));
    }
  };

  const ParseContext& ctx_;
  const SourceFileRef& file_;
  BroadworksLogState& carried_;
  // The piece's text, where it starts and ends, and its first '|' at or
  // after `barFrom_` (its end: none); no line is of an empty piece.
  std::string_view piece_;
  uintptr_t pieceAt_ = 0;
  uintptr_t pieceEnd_ = 0;
  uintptr_t barFrom_ = UINTPTR_MAX;
  uintptr_t nextBar_ = 0;
  EntryState entry_;
  CivilDayMemo days_; // of the stamps read so far
};

} // namespace

void ParseBroadworkLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead&) {
  // The text of the lines the iterator has yet to give.
  std::string_view piece;
  const std::shared_ptr<const LineStore>& store = lines.Lines();
  if (store && lines.counter >= 0 && lines.counter <= lines.size &&
      static_cast<size_t>(lines.size) < store->LineCount()) {
    const std::string_view first = store->Line(static_cast<size_t>(lines.counter));
    const std::string_view last = store->Line(static_cast<size_t>(lines.size));
    piece = std::string_view(first.data(), last.data() + last.size() - first.data());
  }
  BroadworksLogReader reader(ctx, file, piece, StartsFile(lines));
  RunTextReader(ctx, lines, reader);
}

bool StartsBroadworksEntry(std::string_view line) {
  return IsStampedEntryLine(line) || HasEntryMarker(line);
}

void EndBroadworksPieces(const ParseContext& ctx) {
  if (const BroadworksLogState* s = ctx.state.carried.Find<BroadworksLogState>())
    DescribeLastNode(ctx, *s);
}

bool BroadworksLogState::ReadsAlike(const BroadworksLogState& part) const {
  return ReadsAlikeAfter(hostName, part.hostName) && ReadsAlikeAfter(lastNodeId, part.lastNodeId) &&
         ReadsAlikeAfter(lastTime, part.lastTime) &&
         ReadsAlikeAfter(unknownZoneLogged, part.unknownZoneLogged);
}

void BroadworksLogState::CarryOn(const BroadworksLogState& part) {
  CarryOnValue(hostName, part.hostName);
  CarryOnValue(lastNodeId, part.lastNodeId);
  CarryOnValue(lastTime, part.lastTime);
  CarryOnValue(unknownZoneLogged, part.unknownZoneLogged);
}

} // namespace sorvane
