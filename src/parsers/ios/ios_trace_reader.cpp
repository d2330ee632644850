#include "parsers/ios/ios_trace_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "core/byte_scan.h"
#include "core/no_inline.h"
#include "core/text.h"
#include "parsers/file_split.h"
#include "parsers/ios/cover_buffer.h"
#include "parsers/ios/ios_sip_flavour.h"
#include "parsers/text_reader_frame.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

constexpr std::string_view kNoCorrelationId = "xxxxxxxxxxxx";

enum Kind { kNone = 0, kSip = 1, kQ931 = 2, kCover = 3 };

enum : uint64_t { kSipFound = 1, kQ931Found = 2, kCoverFound = 4 };

// The entry markers, the SIP marker first, each with a letter of its own
// that the log's other lines seldom hold ("g", not the "y" of every
// "cc_api_display_ie_subfields" line).
struct EntryMarker {
  std::string_view text;
  uint64_t found;
  char letter; // in small case
};
constexpr EntryMarker kEntryMarkers[] = {
    {.text = kIosSipMarker, .found = kSipFound, .letter = 'g'},
    {.text = kIosQ931TxMarker, .found = kQ931Found, .letter = 'q'},
    {.text = kIosQ931RxMarker, .found = kQ931Found, .letter = 'q'},
    {.text = kCoverBufferMarker, .found = kCoverFound, .letter = 'o'},
};

// The markers' letters, each once.
struct MarkerLetters {
  char letters[std::size(kEntryMarkers)] = {};
  size_t count = 0;
};
constexpr MarkerLetters kMarkerLetters = [] {
  MarkerLetters set;
  for (const EntryMarker& m : kEntryMarkers) {
    if (std::find(set.letters, set.letters + set.count, m.letter) == set.letters + set.count)
      set.letters[set.count++] = m.letter;
  }
  return set;
}();
constexpr size_t kShortestMarker = [] {
  size_t n = kEntryMarkers[0].text.size();
  for (const EntryMarker& m : kEntryMarkers)
    n = std::min(n, m.text.size());
  return n;
}();
static_assert(std::all_of(std::begin(kEntryMarkers), std::end(kEntryMarkers), [](const auto& m) {
  return m.letter >= 'a' && m.letter <= 'z' &&
         std::any_of(m.text.begin(), m.text.end(), [&](char c) { return (c | 0x20) == m.letter; });
}));

// A marker's first and last eight bytes, each as one word, letters in small
// case.
struct MarkerWords {
  uint64_t head = 0;
  uint64_t tail = 0;
};
static_assert(kShortestMarker >= 8);
constexpr uint64_t SmallCaseWord(std::string_view eight) {
  std::array<char, 8> bytes{};
  for (size_t j = 0; j < 8; ++j)
    bytes[j] = eight[j] >= 'A' && eight[j] <= 'Z' ? static_cast<char>(eight[j] | 0x20) : eight[j];
  return std::bit_cast<uint64_t>(bytes);
}

// Each place of a marker's letter in the marker, in either case.
struct LetterPlace {
  char letter;
  uint8_t marker; // in kEntryMarkers
  uint8_t offset;
  MarkerWords words;
};
constexpr size_t kLetterPlaceCount = [] {
  size_t n = 0;
  for (const EntryMarker& m : kEntryMarkers)
    n += static_cast<size_t>(std::count_if(m.text.begin(), m.text.end(),
                                           [&](char c) { return (c | 0x20) == m.letter; }));
  return n;
}();
constexpr auto kLetterPlaces = [] {
  std::array<LetterPlace, kLetterPlaceCount> places{};
  size_t n = 0;
  for (size_t k = 0; k < std::size(kEntryMarkers); ++k) {
    const std::string_view text = kEntryMarkers[k].text;
    const MarkerWords words{.head = SmallCaseWord(text.substr(0, 8)),
                            .tail = SmallCaseWord(text.substr(text.size() - 8))};
    for (size_t j = 0; j < text.size(); ++j)
      if ((text[j] | 0x20) == kEntryMarkers[k].letter)
        places[n++] = {kEntryMarkers[k].letter, static_cast<uint8_t>(k), static_cast<uint8_t>(j),
                       words};
  }
  return places;
}();

// The place of the first byte from `from` on that is a marker's letter in
// either case, npos when none: with bit 5 set a byte reads as a small letter
// only where it is that letter. Thirty-two bytes at a time where the
// processor compares sixteen at once.
size_t FindMarkerLetter(std::string_view line, size_t from) {
  const size_t n = line.size();
  size_t i = from;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  if (n >= 16 && i < n) {
    const __m128i fold = _mm_set1_epi8(0x20);
    __m128i wanted[kMarkerLetters.count];
    for (size_t k = 0; k < kMarkerLetters.count; ++k)
      wanted[k] = _mm_set1_epi8(kMarkerLetters.letters[k]);
    // Bit j set where the byte at + j is a marker's letter.
    const auto letters = [&](size_t at) {
      const __m128i bytes =
          _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at)), fold);
      __m128i hit = _mm_cmpeq_epi8(bytes, wanted[0]);
      for (size_t k = 1; k < kMarkerLetters.count; ++k)
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, wanted[k]));
      return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    for (; n - i > 32; i += 32)
      if (const unsigned m = letters(i) | letters(i + 16) << 16)
        return i + static_cast<size_t>(std::countr_zero(m));
    // The last one to thirty-two bytes: sixteen from i, then the sixteen
    // that end the line, of which those before i are seen already.
    if (n - i > 16) {
      if (const unsigned m = letters(i))
        return i + static_cast<size_t>(std::countr_zero(m));
      i += 16;
    }
    const size_t last = n - 16;
    if (const unsigned m = letters(last) >> (i - last))
      return i + static_cast<size_t>(std::countr_zero(m));
    return std::string_view::npos;
  }
#endif
  for (; i < n; ++i) {
    const char c = static_cast<char>(line[i] | 0x20);
    for (size_t k = 0; k < kMarkerLetters.count; ++k)
      if (c == kMarkerLetters.letters[k])
        return i;
  }
  return std::string_view::npos;
}

// The markers (their found bits) that hold the marker letter at p of the
// line in one of its places, letter case aside: their first and last eight
// bytes compared as words, then what lies between.
uint64_t MarkersThroughLetterAt(std::string_view line, size_t p) {
  const char c = static_cast<char>(line[p] | 0x20);
  const auto smallCaseWordAt = [&](size_t at) {
    uint64_t word;
    std::memcpy(&word, line.data() + at, 8);
    return FoldAsciiWord(word);
  };
  uint64_t found = 0;
  for (const LetterPlace& place : kLetterPlaces) {
    if (place.letter != c || p < place.offset)
      continue;
    const std::string_view text = kEntryMarkers[place.marker].text;
    const size_t start = p - place.offset;
    if (text.size() > line.size() - start || smallCaseWordAt(start) != place.words.head ||
        smallCaseWordAt(start + text.size() - 8) != place.words.tail)
      continue;
    if (text.size() <= 16 ||
        EqualsNoCase(line.substr(start + 8, text.size() - 16), text.substr(8, text.size() - 16)))
      found |= kEntryMarkers[place.marker].found;
  }
  return found;
}

// The kind of entry a line's markers start, each marker in any letter case:
// a marker holds its letter, which the log's other lines seldom hold, so
// only the places of those letters are tried.
int EntryKind(std::string_view line) {
  if (line.size() < kShortestMarker)
    return kNone;
  uint64_t found = 0;
  for (size_t p = FindMarkerLetter(line, 0); p != std::string_view::npos;
       p = FindMarkerLetter(line, p + 1)) {
    found |= MarkersThroughLetterAt(line, p);
    // The SIP marker outranks the others.
    if (found & kSipFound)
      return kSip;
  }
  if (found & kQ931Found)
    return kQ931;
  if (found & kCoverFound)
    return kCover;
  return kNone;
}

// Skips a run of digits from i; gives the index after it (i when none).
size_t SkipDigits(std::string_view s, size_t i) {
  while (i < s.size() && IsDigit(s[i]))
    ++i;
  return i;
}

bool IsMonthAt(std::string_view s, size_t i) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  if (i + 3 > s.size())
    return false;
  const char a = ToLowerAscii(s[i]);
  // Most places fail on the first letter.
  if (a != 'j' && a != 'f' && a != 'm' && a != 'a' && a != 's' && a != 'o' && a != 'n' && a != 'd')
    return false;
  const char b = ToLowerAscii(s[i + 1]), c = ToLowerAscii(s[i + 2]);
  for (std::string_view m : kMonths) {
    if (m[0] == a && m[1] == b && m[2] == c)
      return true;
  }
  return false;
}

// The clock of a gateway time stamp at k, "hh:mm:ss" with an optional
// fraction and an optional zone name, then its colon. Gives the index of that
// colon, npos when there is no such clock at k.
size_t ClockColonAt(std::string_view s, size_t k) {
  constexpr size_t npos = std::string_view::npos;
  auto twoDigits = [&](size_t p) { return p + 1 < s.size() && IsDigit(s[p]) && IsDigit(s[p + 1]); };
  if (!(twoDigits(k) && k + 8 <= s.size() && s[k + 2] == ':' && twoDigits(k + 3) &&
        s[k + 5] == ':' && twoDigits(k + 6)))
    return npos;
  k += 8;
  if (k < s.size() && s[k] == '.')
    k = SkipDigits(s, k + 1);
  if (k + 1 < s.size() && s[k] == ' ') {
    size_t z = k + 1;
    while (z < s.size() && ((s[z] >= 'A' && s[z] <= 'Z') || (s[z] >= 'a' && s[z] <= 'z')))
      ++z;
    if (z > k + 1)
      k = z;
  }
  return k < s.size() && s[k] == ':' ? k : npos;
}

// Where the run of blanks (of digits when `digits`) that ends just before
// `end` starts.
size_t RunStartBefore(std::string_view s, size_t end, bool digits) {
  while (end > 0 && (digits ? IsDigit(s[end - 1]) : s[end - 1] == ' '))
    --end;
  return end;
}

// Whether a gateway time stamp has its clock (ClockColonAt) at k: before the
// clock a month, blanks, the day, blanks, and optionally a year and blanks
// (a run of digits before a blank after the day is a year). Each field is
// a whole run, so read back from the clock the runs give the only two places
// the month may stand: before the day, or before the day and a year.
bool StampHasClockAt(std::string_view s, size_t k) {
  const size_t blanks = RunStartBefore(s, k, false);
  const size_t digits = RunStartBefore(s, blanks, true);
  const size_t dayBlanks = RunStartBefore(s, digits, false);
  if (blanks == k || digits == blanks || dayBlanks == digits ||
      ClockColonAt(s, k) == std::string_view::npos)
    return false;
  // The digits as the day.
  if (dayBlanks >= 3 && IsMonthAt(s, dayBlanks - 3))
    return true;
  // The digits as the year.
  const size_t day = RunStartBefore(s, dayBlanks, true);
  const size_t monthBlanks = RunStartBefore(s, day, false);
  return day < dayBlanks && monthBlanks < day && monthBlanks >= 3 && IsMonthAt(s, monthBlanks - 3);
}

// Whether a line whose first clock "d:dd:" has its first colon at `clock`
// starts an entry (StartsIosStampedLine). Out of line: the lines without a
// clock, most of them, take the short way.
SORVANE_NOINLINE bool StampedFromClock(std::string_view line, size_t clock) {
  // Besides the lines that carry a blank after the stamp's colon, copied logs
  // give "*Mar  1 00:01:02.345://-1/..." and "Mar  1 00:01:02.345:text",
  // where the blank was lost: these start an entry too. A stamp's clock is
  // one of the clocks from the first on.
  for (size_t c = clock; c != std::string_view::npos; c = FindBytePair(line, ':', 3, c + 1)) {
    if (c >= 2 && StampHasClockAt(line, c - 2))
      return true;
  }
  // The time-stamped debug line has its ": " after a clock, so after the
  // first one.
  return line.find(": ", clock + 6) != std::string_view::npos && IsTimeStampedDebugLine(line);
}

} // namespace

std::string_view IosDebugPathCorrelationId(std::string_view line) {
  // "//X/Y" then the tail, X and Y without slashes: each place of the tail
  // fixes X and Y, and the first place that fits starts the first match.
  static constexpr std::string_view kTail = "/SIP/Msg/ccsipDisplayMsg";
  static_assert(kTail.size() == 24 && kTail[0] == '/' && kTail[4] == '/');
  static constexpr uint64_t kTailWords[3] = {SmallCaseWord(kTail.substr(0, 8)),
                                             SmallCaseWord(kTail.substr(8, 8)),
                                             SmallCaseWord(kTail.substr(16, 8))};
  // The tail's first place at or after `from`, letter case aside: its
  // slashes four apart, then its three words.
  const auto findTail = [&](size_t from) {
    for (size_t p = FindBytePair(line, '/', 4, from); p != std::string_view::npos;
         p = FindBytePair(line, '/', 4, p + 1)) {
      if (line.size() - p < kTail.size())
        break;
      bool same = true;
      for (size_t k = 0; k < 3 && same; ++k) {
        uint64_t word;
        std::memcpy(&word, line.data() + p + 8 * k, 8);
        same = FoldAsciiWord(word) == kTailWords[k];
      }
      if (same)
        return p;
    }
    return std::string_view::npos;
  };
  for (size_t from = 0; from + kTail.size() <= line.size(); ++from) {
    const size_t p = findTail(from);
    if (p == std::string_view::npos)
      break;
    from = p;
    const size_t q = line.rfind('/', p == 0 ? 0 : p - 1);
    if (p == 0 || q == std::string_view::npos || q + 1 == p || q == 0)
      continue;
    const size_t r = line.rfind('/', q - 1);
    if (r == std::string_view::npos || r + 1 == q || r == 0 || line[r - 1] != '/')
      continue;
    return line.substr(q + 1, p - q - 1);
  }
  return {};
}

bool StartsIosStampedLine(std::string_view line) {
  // Both kinds of stamp hold a clock "d:dd:"; most lines hold none.
  for (size_t c = FindBytePair(line, ':', 3, 1); c != std::string_view::npos;
       c = FindBytePair(line, ':', 3, c + 1)) {
    if (IsDigit(line[c - 1]) && IsDigit(line[c + 1]) && IsDigit(line[c + 2]))
      return StampedFromClock(line, c);
  }
  return false;
}

namespace {

class IosReader {
public:
  static constexpr bool kEndLogLine = true;

  // `startsFile`: the lines begin at the file's first line, which starts
  // the gateway and the held blocks afresh; a later piece goes on from those
  // the load holds.
  IosReader(const ParseContext& ctx, const SourceFileRef& file, bool startsFile)
      : ctx_(ctx), file_(file), rows_(DebugRowAskedAlone(ctx.sipFlavours)), flavours_(rows_),
        carried_(ctx.state.carried.Get<IosLogState>()), gateway_(carried_.gateway),
        startsFile_(startsFile) {
    if (startsFile)
      gateway_.clear();
    else
      held_ = std::move(carried_.held);
    carried_.held.clear();
  }

  int StartsEntry(std::string_view line) const { return EntryKind(line); }

  BodyEnd EndsBody(int kind, std::string_view line) const {
    if (kind != kCover)
      return StartsIosStampedLine(line) ? BodyEnd::kGiveBack : BodyEnd::kNo;
    if (Contains(line, kCoverBufferEnd))
      return BodyEnd::kTake;
    // A block that lost its closing line ends where the next entry begins.
    if (EntryKind(line) != kNone || StartsIosStampedLine(line))
      return BodyEnd::kGiveBack;
    return BodyEnd::kNo;
  }

  bool KeepsLine(int kind, std::string_view line) const {
    // Lines blank after trimming are left out; most lines with text end in
    // it.
    return kind == kCover || (!line.empty() && !IsSpace(line.back())) ||
           std::any_of(line.begin(), line.end(), [](char c) { return !IsSpace(c); });
  }

  void AppendLine(int, std::string& body, std::string_view line) {
    // The store holds the file's lines one after the other, each ended by a
    // line feed: a line that follows the run of lines joined so far lengthens
    // it, and the run goes into the body in one piece.
    if (inRun_ && !run_.empty() && line.data() == run_.data() + run_.size() + 1 &&
        run_.data()[run_.size()] == '\n') {
      run_ = std::string_view(run_.data(), run_.size() + 1 + line.size());
      return;
    }
    JoinRun(body);
    run_ = line;
    inRun_ = true;
  }

  void Entry(int kind, std::string&& body, int64_t lineNumber) {
    JoinRun(body);
    switch (kind) {
    case kSip:
      SipBlock(std::move(body), lineNumber);
      break;
    case kQ931:
      Q931Block(std::move(body), lineNumber);
      break;
    default:
      // A cover-buffer block gives no message, and nothing reads its record:
      // it is not built.
      break;
    }
  }

  // The held blocks take the file's last gateway. Without any, the gateway
  // is not read: a last piece read apart reads alike whatever it is.
  void AtEnd() {
    if (!startsFile_)
      carried_.endsFile = true;
    if (held_.empty())
      return;
    if (gateway_.empty())
      gateway_ = "Unknown IP";
    for (const std::shared_ptr<Q931Message>& q : held_) {
      q->SetNodeId(gateway_.get());
      ctx_.state.msgList->AddMessage(q);
    }
    held_.clear();
  }

  // Leaves the blocks held for the file's end, which the lines read did not
  // reach, to the reading of the lines after them.
  void LeaveHeld() { carried_.held = std::move(held_); }

private:
  static constexpr size_t kBlockRoom = 1000;

  // Puts the run of joined lines into the body after a line feed.
  void JoinRun(std::string& body) {
    if (!inRun_)
      return;
    // Room for a whole block at the first joined run: a block is read into
    // one text without growing it a line at a time.
    if (body.capacity() < kBlockRoom)
      body.reserve(std::max(kBlockRoom, body.size() + run_.size() + 1));
    body.push_back('\n');
    body.append(run_);
    inRun_ = false;
  }

  // The load's flavours, the debug block's row asked on its own: a block here
  // holds that row's marker in its first line (the entry scan found it
  // there), so the row matches every block without a search, and the one
  // pass for all rows' needles over the whole text is not needed. A row with
  // needles matches exactly when its text holds one, so the table picks what
  // the load's table picks.
  static bool HoldsDebugMarker(std::string_view, const SipFlavourInput&) { return true; }
  static std::vector<SipTraceFlavour> DebugRowAskedAlone(const SipFlavourTable& flavours) {
    std::vector<SipTraceFlavour> rows(flavours.Rows().begin(), flavours.Rows().end());
    for (SipTraceFlavour& row : rows) {
      if (row.matches == kIosDebugSipFlavour.matches) {
        row.needles = {};
        row.matches = HoldsDebugMarker;
      }
    }
    return rows;
  }

  void SipBlock(std::string&& body, int64_t lineNumber) {
    const std::string_view firstLine = std::string_view(body).substr(0, body.find('\n'));
    const std::string_view found = IosDebugPathCorrelationId(firstLine);
    const std::string correlationId(found.empty() ? kNoCorrelationId : found);
    auto message = NewSipEntryMessage(ctx_, std::move(body), flavours_);
    TrimDebugBlockAddresses(*message);
    // A block without addresses leaves the gateway's address as it was.
    if (!message->GetNodeId().empty())
      gateway_ = message->GetNodeId();
    if (!KeepSipMessage(ctx_, message, file_, lineNumber))
      return;
    ParseState& state = ctx_.state;
    if (EqualsNoCase(message->GetMsgName(), "INVITE") && message->toTag.empty()) {
      CdrPtr record = NewCallRecordFrom(*message, ctx_.cdrTimes);
      if (!message->ciscoGuid.empty()) {
        record->SetText(CdrField::IncomingProtocolID, kSipProtocolId);
        record->SetText(CdrField::IncomingProtocolCallRef, message->GetAnalysisCallId());
      }
      state.tempIosCdrData.AssignCdrToSipCallid(message->GetCallId(), std::move(record));
    }
    if (correlationId != kNoCorrelationId && !message->GetCallId().empty())
      state.iosCorrelationIdToSipCallid.AssignCallIdToIosCorrelationId(correlationId,
                                                                       message->GetCallId());
  }

  void Q931Block(std::string&& body, int64_t lineNumber) {
    auto message = ctx_.state.New<Q931Message>(std::move(body), "unknown");
    message->PlaceIosLineIn(*ctx_.state.Arena());
    if (file_) {
      message->SetSource(file_); // shared by the file's messages
    }
    message->SetLineNumber(lineNumber);
    if (!gateway_.empty()) {
      message->SetNodeId(gateway_.get());
      ctx_.state.msgList->AddMessage(message);
    } else {
      held_.push_back(std::move(message));
    }
    ctx_.state.messageTypesFound->containsQ931Message = true;
  }

  const ParseContext& ctx_;
  const SourceFileRef& file_;
  const std::vector<SipTraceFlavour> rows_;
  const SipFlavourTable flavours_; // over rows_
  std::string_view run_;           // the body's lines not joined yet, when inRun_
  bool inRun_ = false;
  IosLogState& carried_;
  CarriedValue<std::string>& gateway_; // the node id of the file's SIP messages
  const bool startsFile_;
  std::vector<std::shared_ptr<Q931Message>> held_;
};

} // namespace

void ParseIosTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead&) {
  IosReader reader(ctx, file, StartsFile(lines));
  RunTextReader(ctx, lines, reader);
  reader.LeaveHeld();
}

bool StartsIosPiece(std::string_view line) {
  return EntryKind(line) == kSip && StartsIosStampedLine(line) && !Contains(line, kCoverBufferEnd);
}

bool IosLogState::ReadsAlike(const IosLogState& part) const {
  return !(part.endsFile && !held.empty()) &&
         (!part.gateway.ReadBeforeWritten() || gateway.Peek().empty());
}

void IosLogState::CarryOn(const IosLogState& part) {
  if (part.gateway.Written())
    gateway = part.gateway.Peek();
  held.insert(held.end(), part.held.begin(), part.held.end());
}

void ParseIosEventTrace(const ParseContext& ctx, ArrayIterator& lines) {
  // The four texts the scan tells apart; none of them keeps anything.
  static constexpr std::string_view kTexts[] = {"This ccCallid = ", "Called-number",
                                                "Calling NUmber", "SIP Call Id = "};
  while (!lines.eof()) {
    const std::string_view line = lines.ReadLine();
    ++ctx.state.linesProcessed;
    for (std::string_view t : kTexts) {
      if (ContainsNoCase(line, t))
        break;
    }
  }
}

} // namespace sorvane
