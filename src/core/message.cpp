#include "core/message.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/debug_log.h"
#include "core/regex.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/time_model.h"

namespace sorvane {

namespace {

const std::string kEmpty;

int64_t Num(std::string_view s) {
  return LeadingNumber(s);
}

} // namespace

std::string Message::Decode(bool) {
  return {};
}

void Message::AddTypeValuesToPickLists(PickLists&) const {}

void Message::AddMsgNameToPickList(StringList& list) const {
  const std::string name = GetMsgName();
  if (!name.empty())
    list.Add(name);
}

const std::string& Message::GetCorrelationTag() const {
  return correlationTag_;
}

const std::string& Message::GetMsgHash() const {
  ResolveMsgHash();
  return extras_ ? extras_->messageHash : kEmpty;
}

void Message::ResolveMsgHash() const {
  if (!msgHashPending_)
    return;
  msgHashPending_ = false;
  const_cast<Message*>(this)->SetMsgHash(ComputeMsgHash());
}

const std::string& Message::DecodeCache() const {
  return extras_ ? extras_->decodeCache : kEmpty;
}

Message::Extras& Message::GetExtras() {
  if (!extras_)
    extras_ = std::make_unique<Extras>();
  return *extras_;
}

void Message::SetCorrelationTag(std::string_view tag) {
  correlationTag_ = tag;
}

void Message::SetDecodeCache(std::string text) {
  if (text.empty() && !extras_)
    return;
  GetExtras().decodeCache = std::move(text);
}

void Message::SetMsgHash(std::string hash) {
  msgHashPending_ = false;
  if (hash.empty() && !extras_)
    return;
  GetExtras().messageHash = std::move(hash);
}

const std::string& Message::GetFileName() const {
  return sourceFile ? sourceFile->name : kEmpty;
}

const std::string& Message::GetSourceFilePath() const {
  return sourceFile ? sourceFile->path : kEmpty;
}

void Message::SetFileName(std::string_view name) {
  auto next = std::make_shared<SourceFile>();
  next->name.assign(name);
  if (sourceFile)
    next->path = sourceFile->path;
  sourceFile = std::move(next);
}

void Message::SetSourceFilePath(std::string_view path) {
  auto next = std::make_shared<SourceFile>();
  next->path.assign(path);
  if (sourceFile)
    next->name = sourceFile->name;
  sourceFile = std::move(next);
}

std::string Message::GetTimestamp() const {
  if (timeStampDerived)
    return FormatTimestamp(epochMsecTimestamp);
  return extras_ ? extras_->timeStampText : std::string();
}

void Message::UseDerivedTimestamp() {
  timeStampDerived = true;
  if (extras_)
    std::string().swap(extras_->timeStampText);
}

void Message::SetTimeStampText(std::string_view text) {
  char derived[96];
  if (text.size() == 23 &&
      text == std::string_view(derived, FormatTimestampTo(epochMsecTimestamp, derived))) {
    UseDerivedTimestamp();
  } else {
    timeStampDerived = false;
    GetExtras().timeStampText.assign(text);
  }
}

std::string Message::MonthToDigit(std::string_view month) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string_view last3 = Right(month, 3);
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (EqualsNoCase(last3, kMonths[i]))
      return std::to_string(i + 1);
  return {};
}

// --- Unified CM ---

namespace {

struct ClockFields {
  int64_t hour = 0, minute = 0, second = 0, msec = 0;
};

// "HH:MM:SS.mmm" by position; other lengths leave zeros.
// The number in `len` characters at the 1-based `start`: read straight when
// they are all digits, else as the leading number of that part.
int64_t FieldNum(std::string_view t, size_t start, size_t len) {
  int64_t v = 0;
  for (size_t k = start - 1; k < start - 1 + len; ++k) {
    if (!IsDigit(t[k]))
      return Num(Mid(t, static_cast<int64_t>(start), static_cast<int64_t>(len)));
    v = v * 10 + (t[k] - '0');
  }
  return v;
}

ClockFields ReadClock(std::string_view t) {
  ClockFields f;
  if (t.size() == 12) {
    f.hour = FieldNum(t, 1, 2);
    f.minute = FieldNum(t, 4, 2);
    f.second = FieldNum(t, 7, 2);
    f.msec = FieldNum(t, 10, 3);
  }
  return f;
}

// "MM/DD/YYYY" by position; other lengths leave zeros.
void ReadDate(std::string_view d, int64_t& year, int64_t& month, int64_t& day) {
  year = month = day = 0;
  if (d.size() == 10) {
    month = FieldNum(d, 1, 2);
    day = FieldNum(d, 4, 2);
    year = FieldNum(d, 7, 4);
  }
}

} // namespace

void Message::SetTimestamp(std::string_view line, const TraceTimeContext& time) {
  const size_t c = line.find('C');
  const size_t b = line.find('|');
  size_t n = 0;
  if (b != npos)
    n = (c != npos && c < b) ? c : b;
  const std::string_view head = Trim(line.substr(0, n));
  const size_t s = head.find(' ');
  const std::string_view datePart = s == npos ? std::string_view() : head.substr(0, s);
  const std::string_view timePart = s == npos ? head : head.substr(s + 1);
  const ClockFields clock = ReadClock(timePart);
  int64_t year, month, day;
  ReadDate(datePart, year, month, day);
  const int64_t local =
      CivilToSeconds1904(year, month, day, clock.hour, clock.minute, clock.second) * 1000 +
      clock.msec;
  epochMsecTimestamp = local;
  epochMsecTimestampGmt = local - time.gmtOffset * 1000;
  SetTimeStampText(head);
}

void Message::SetSdlTimestamp(std::string_view line, const TraceTimeContext& time) {
  const std::string_view date = time.date;
  // The second "|" field; the scan stops there, however long the text.
  const std::string_view timePart =
      line.find('|') != std::string_view::npos ? Trim(Field(line, '|', 1)) : "";
  const ClockFields clock = ReadClock(timePart);
  int64_t year, month, day;
  ReadDate(date, year, month, day);
  const int64_t local =
      CivilToSeconds1904(year, month, day, clock.hour, clock.minute, clock.second) * 1000 +
      clock.msec;
  epochMsecTimestamp = local;
  usingGlobalGmtOffset = time.useDefaultOffset;
  epochMsecTimestampGmt = local - time.gmtOffset * 1000;
  char shortText[64];
  const size_t size = date.size() + 1 + timePart.size();
  if (size <= sizeof shortText) {
    std::memcpy(shortText, date.data(), date.size());
    shortText[date.size()] = ' ';
    std::memcpy(shortText + date.size() + 1, timePart.data(), timePart.size());
    SetTimeStampText(std::string_view(shortText, size));
    return;
  }
  std::string text;
  text.reserve(size);
  text.append(date).append(" ").append(timePart);
  SetTimeStampText(text);
}

// --- setters that compose a date from found fields ---

namespace {

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether a month's three-letter name, in any letter case, starts at `i`.
bool MonthNameAt(std::string_view t, size_t i) {
  if (i + 3 > t.size())
    return false;
  // Bit 1: a month's first letter; bit 2: its last letter (either case).
  static constexpr auto kLetters = [] {
    std::array<uint8_t, 256> table{};
    for (char c : std::string_view("jfmasond"))
      table[uint8_t(c)] = table[uint8_t(c - 32)] = 1;
    for (char c : std::string_view("nbrylgptvc"))
      table[uint8_t(c)] |= 2, table[uint8_t(c - 32)] |= 2;
    return table;
  }();
  if (!(kLetters[uint8_t(t[i])] & 1) || !(kLetters[uint8_t(t[i + 2])] & 2))
    return false;
  // The three letters folded to lower case in one word.
  uint32_t w = 0;
  for (int k = 0; k < 3; ++k) {
    const auto c = static_cast<unsigned char>(t[i + k]);
    w = (w << 8) | (c >= 'A' && c <= 'Z' ? c + 32u : c);
  }
  constexpr auto kWord = [](const char* m) {
    return (uint32_t(uint8_t(m[0])) << 16) | (uint32_t(uint8_t(m[1])) << 8) | uint8_t(m[2]);
  };
  static constexpr uint32_t kMonths[] = {kWord("jan"), kWord("feb"), kWord("mar"), kWord("apr"),
                                         kWord("may"), kWord("jun"), kWord("jul"), kWord("aug"),
                                         kWord("sep"), kWord("oct"), kWord("nov"), kWord("dec")};
  for (uint32_t m : kMonths)
    if (w == m)
      return true;
  return false;
}

// The digits starting at `*i` (at least one); `*i` moves past them.
bool DigitRun(std::string_view t, size_t* i, std::string_view* out) {
  const size_t from = *i;
  while (*i < t.size() && IsAsciiDigit(t[*i]))
    ++*i;
  *out = t.substr(from, *i - from);
  return *i > from;
}

// Exactly `n` digits at `*i`; `*i` moves past them.
bool Digits(std::string_view t, size_t* i, size_t n, std::string_view* out) {
  if (*i + n > t.size())
    return false;
  for (size_t k = 0; k < n; ++k)
    if (!IsAsciiDigit(t[*i + k]))
      return false;
  *out = t.substr(*i, n);
  *i += n;
  return true;
}

bool CharAt(std::string_view t, size_t* i, char c) {
  if (*i >= t.size() || t[*i] != c)
    return false;
  ++*i;
  return true;
}

// A stamp "Mon +D[ Y] hh:mm:ss[.mmm]" whose month starts at `i`, the
// shape chosen by `withYear` and `withMsec`. Every digit run ends where a
// blank or colon must follow, so reading each one whole decides the match.
bool IosStampAt(std::string_view t, size_t i, bool withYear, bool withMsec, FoundTime* f) {
  FoundTime r;
  r.hasYear = withYear;
  r.month = t.substr(i, 3);
  size_t k = i + 3;
  if (!CharAt(t, &k, ' '))
    return false;
  while (k < t.size() && t[k] == ' ')
    ++k;
  if (!DigitRun(t, &k, &r.day) || !CharAt(t, &k, ' '))
    return false;
  if (withYear && (!DigitRun(t, &k, &r.year) || !CharAt(t, &k, ' ')))
    return false;
  if (!Digits(t, &k, 2, &r.hour) || !CharAt(t, &k, ':') || !Digits(t, &k, 2, &r.minute) ||
      !CharAt(t, &k, ':') || !Digits(t, &k, 2, &r.second))
    return false;
  if (withMsec) {
    if (!CharAt(t, &k, '.') || !Digits(t, &k, 3, &r.msec))
      return false;
  } else {
    r.msec = "0";
  }
  *f = r;
  return true;
}

} // namespace

void Message::SetIosTimestamp(std::string_view text) {
  // The first of four shapes found anywhere in the text, in this order:
  // "Mon D hh:mm:ss.mmm", "Mon D Y hh:mm:ss.mmm", "Mon D Y hh:mm:ss",
  // "Mon D hh:mm:ss" (month in any letter case, one or more blanks after it).
  // Month names are found left to right as the first shape asks for them
  // (it mostly matches the first one) and kept for the later shapes.
  size_t months[64];
  size_t count = 0;
  size_t scanned = 3; // the next blank to look at
  auto nextMonth = [&](size_t from) -> size_t {
    for (size_t j = std::max(from + 3, scanned); j < text.size(); ++j) {
      if (text[j] == ' ' && MonthNameAt(text, j - 3)) {
        scanned = j + 1;
        if (count < std::size(months))
          months[count++] = j - 3;
        return j - 3;
      }
    }
    scanned = text.size();
    return std::string_view::npos;
  };
  static constexpr bool kShapes[4][2] = {
      {false, true}, {true, true}, {true, false}, {false, false}};
  FoundTime f;
  bool found = false;
  bool first = true;
  for (const auto& shape : kShapes) {
    if (first) {
      for (size_t i = nextMonth(0); i != std::string_view::npos && !found; i = nextMonth(i + 1))
        found = IosStampAt(text, i, shape[0], shape[1], &f);
      first = false;
    } else {
      for (size_t n = 0; n < count && !found; ++n)
        found = IosStampAt(text, months[n], shape[0], shape[1], &f);
      // Names past those kept: walk the text again beyond the last one.
      if (count == std::size(months)) {
        for (size_t j = months[count - 1] + 4; j < text.size() && !found; ++j)
          found = text[j] == ' ' && MonthNameAt(text, j - 3) &&
                  IosStampAt(text, j - 3, shape[0], shape[1], &f);
      }
    }
    if (found)
      break;
  }
  const int64_t secs = ComposeSeconds(f, Num(MonthToDigit(found ? f.month : std::string_view{})));
  epochMsecTimestamp = epochMsecTimestampGmt = secs * 1000 + Num(f.msec);
  UseDerivedTimestamp();
}

void Message::SetIosEventTimestamp(uint64_t msecSince1970) {
  // Already UTC: a later change of the default offset must not move it.
  usingGlobalGmtOffset = false;
  epochMsecTimestamp = epochMsecTimestampGmt =
      static_cast<int64_t>(msecSince1970 + static_cast<uint64_t>(kMsec1904To1970));
  UseDerivedTimestamp();
}

void Message::SetSynergyLiteTimestamp(std::string_view text, DebugLog* log) {
  static const Regex re(
      R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) +(\d+) (\d\d):(\d\d):(\d\d)\.(\d\d\d)(\d\d\d))");
  Match m;
  int64_t secs;
  int64_t ms = 0;
  if (re.Search(text, m)) {
    FoundTime f{false, {}, {}, m.Group(2), m.Group(3), m.Group(4), m.Group(5), m.Group(6)};
    secs = ComposeSeconds(f, Num(MonthToDigit(m.Group(1))));
    ms = Num(f.msec);
  } else {
    if (log)
      log->Append(
          "Error with reged match setting date for Synergy Lite in SetSynergyLiteTimestamp");
    secs = CivilToSeconds1904(CurrentLocalCivil());
  }
  epochMsecTimestamp = epochMsecTimestampGmt = secs * 1000 + ms;
  UseDerivedTimestamp();
}

namespace {

// Whether `text` at `at` has the shape `shape`: 'd' a digit, any other byte
// itself ('T' either letter case).
bool HasShapeAt(std::string_view text, size_t at, std::string_view shape) {
  if (at > text.size() || text.size() - at < shape.size())
    return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = text[at + i];
    const char want = shape[i];
    if (want == 'd' ? !IsDigit(c) : want == 'T' ? ToUpperAscii(c) != 'T' : c != want)
      return false;
  }
  return true;
}

int64_t DigitsAt(std::string_view text, size_t at, size_t count) {
  int64_t v = 0;
  for (size_t i = 0; i < count; ++i)
    v = v * 10 + (text[at + i] - '0');
  return v;
}

// Where the first `UTCTime="yyyy-mm-dd hh:mm:ss,mmm"` of the text has its
// year, npos when none.
size_t FindUtcTime(std::string_view text) {
  constexpr std::string_view kName = "UTCTime";
  for (size_t p = FindAttributeNoCase(text, kName, 0); p != npos;
       p = FindAttributeNoCase(text, kName, p + 1)) {
    if (HasShapeAt(text, p + kName.size() + 2, "dddd-dd-dd dd:dd:dd,ddd\""))
      return p + kName.size() + 2;
  }
  return npos;
}

// The first local time with its offset, "yyyy-mm-ddThh:mm:ss[.f]+hh:mm":
// the offset's hours and minutes, both negative west of Greenwich. False
// when there is none.
bool FindLocalOffset(std::string_view text, int64_t& hours, int64_t& minutes) {
  // Each dash that may be the one after the year, in order of the start.
  for (size_t dash = text.find('-', 4); dash != npos; dash = text.find('-', dash + 1)) {
    const size_t start = dash - 4;
    if (!HasShapeAt(text, start, "dddd-dd-ddTdd:dd:dd"))
      continue;
    size_t i = start + 19;
    if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
      ++i;
      while (i < text.size() && IsDigit(text[i]))
        ++i;
    }
    if (i >= text.size() || (text[i] != '+' && text[i] != '-') || !HasShapeAt(text, i + 1, "dd:dd"))
      continue;
    const int64_t sign = text[i] == '-' ? -1 : 1;
    hours = sign * DigitsAt(text, i + 1, 2);
    minutes = sign * DigitsAt(text, i + 4, 2);
    return true;
  }
  return false;
}

} // namespace

void Message::SetVcsTimestamp(std::string_view text) {
  // UTC from the first `UTCTime="yyyy-mm-dd hh:mm:ss,mmm"`, local from the
  // offset of the first "yyyy-mm-ddThh:mm:ss[.f]+hh:mm" (none: UTC).
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  int64_t offHours = 0, offMinutes = 0;
  if (const size_t t = FindUtcTime(text); t != npos) {
    year = DigitsAt(text, t, 4);
    month = DigitsAt(text, t + 5, 2);
    day = DigitsAt(text, t + 8, 2);
    hour = DigitsAt(text, t + 11, 2);
    minute = DigitsAt(text, t + 14, 2);
    second = DigitsAt(text, t + 17, 2);
    ms = DigitsAt(text, t + 20, 3);
    FindLocalOffset(text, offHours, offMinutes);
  }
  epochMsecTimestampGmt = CivilToSeconds1904(year, month, day, hour, minute, second) * 1000 + ms;
  epochMsecTimestamp =
      CivilToSeconds1904(year, month, day, hour + offHours, minute + offMinutes, second) * 1000 +
      ms;
  usingGlobalGmtOffset = false;
  UseDerivedTimestamp();
}

void Message::SetWallClockTime(int64_t msecFrom1904) {
  epochMsecTimestamp = epochMsecTimestampGmt = msecFrom1904;
  UseDerivedTimestamp();
}

void Message::SetUtcTime(int64_t msecFrom1904, std::string shownText) {
  epochMsecTimestamp = epochMsecTimestampGmt = msecFrom1904;
  usingGlobalGmtOffset = false;
  if (shownText.empty()) {
    UseDerivedTimestamp();
  } else {
    timeStampDerived = false;
    GetExtras().timeStampText = std::move(shownText);
  }
}

} // namespace sorvane
