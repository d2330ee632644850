#include "core/message.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <ctime>

#include "core/byte_scan.h"
#include "core/civil_day_memo.h"
#include "core/debug_log.h"
#include "core/regex.h"
#include "core/string_list.h"
#include "core/text.h"
#include "core/text_shape.h"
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
  sourceFile = &InternSourceFile(name, GetSourceFilePath());
}

void Message::SetSourceFilePath(std::string_view path) {
  sourceFile = &InternSourceFile(GetFileName(), path);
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

// The number in `len` characters at the 1-based `start`: read straight when
// they are all digits, else as the leading number of that part (and `digits`
// cleared).
int64_t FieldNum(std::string_view t, size_t start, size_t len, bool& digits) {
  int64_t v = 0;
  for (size_t k = start - 1; k < start - 1 + len; ++k) {
    if (!IsDigit(t[k])) {
      digits = false;
      return Num(Mid(t, static_cast<int64_t>(start), static_cast<int64_t>(len)));
    }
    v = v * 10 + (t[k] - '0');
  }
  return v;
}

// "HH:MM:SS.mmm" by position; other lengths leave zeros. `plain`: the
// length is right, the separators are in place and the fields all digits.
ClockFields ReadClock(std::string_view t, bool& plain) {
  ClockFields f;
  plain = t.size() == 12;
  if (plain) {
    f.hour = FieldNum(t, 1, 2, plain);
    f.minute = FieldNum(t, 4, 2, plain);
    f.second = FieldNum(t, 7, 2, plain);
    f.msec = FieldNum(t, 10, 3, plain);
    plain = plain && t[2] == ':' && t[5] == ':' && t[8] == '.';
  }
  return f;
}

// "MM/DD/YYYY" by position; other lengths leave zeros; `plain` as above.
void ReadDate(std::string_view d, int64_t& year, int64_t& month, int64_t& day, bool& plain) {
  year = month = day = 0;
  plain = d.size() == 10;
  if (plain) {
    month = FieldNum(d, 1, 2, plain);
    day = FieldNum(d, 4, 2, plain);
    year = FieldNum(d, 7, 4, plain);
    plain = plain && d[2] == '/' && d[5] == '/';
  }
}

int64_t DaysInMonth(int64_t year, int64_t month) {
  if (month == 2)
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// The local time of a Unified CM date and clock. `derived`: the two, joined
// by a blank, are the text FormatTimestamp gives for that time (plain and
// with no field out of its range), so none need be kept.
int64_t UcmLocalTime(std::string_view date, std::string_view clock, bool& derived) {
  // A trace's lines mostly share their date.
  thread_local CivilDayMemo days;
  static constexpr TextShape kDate("dd/dd/dddd");
  static constexpr TextShape kClock("dd:dd:dd.ddd");
  if (date.size() == 10 && clock.size() == 12 && kDate.At(date, 0) && kClock.At(clock, 0)) {
    // Both plain: the digits read straight.
    const auto two = [](std::string_view t, size_t at) {
      return (t[at] - '0') * 10 + (t[at + 1] - '0');
    };
    const int64_t month = two(date, 0), day = two(date, 3),
                  year = two(date, 6) * 100 + two(date, 8);
    const int64_t hour = two(clock, 0), minute = two(clock, 3), second = two(clock, 6);
    derived = month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
              hour < 24 && minute < 60 && second < 60;
    return days.Seconds1904(year, month, day, hour, minute, second) * 1000 + two(clock, 9) * 10 +
           (clock[11] - '0');
  }
  bool plainClock, plainDate;
  const ClockFields c = ReadClock(clock, plainClock);
  int64_t year, month, day;
  ReadDate(date, year, month, day, plainDate);
  derived = plainClock && plainDate && month >= 1 && month <= 12 && day >= 1 &&
            day <= DaysInMonth(year, month) && c.hour < 24 && c.minute < 60 && c.second < 60;
  return days.Seconds1904(year, month, day, c.hour, c.minute, c.second) * 1000 + c.msec;
}

} // namespace

void Message::SetTimestamp(std::string_view line, const TraceTimeContext& time) {
  // Up to the first "C" before the first "|", else up to that "|".
  const size_t b = line.find('|');
  size_t n = 0;
  if (b != npos) {
    const size_t c = line.substr(0, b).find('C');
    n = c != npos ? c : b;
  }
  const std::string_view head = Trim(line.substr(0, n));
  const size_t s = head.find(' ');
  const std::string_view datePart = s == npos ? std::string_view() : head.substr(0, s);
  const std::string_view timePart = s == npos ? head : head.substr(s + 1);
  bool derived;
  const int64_t local = UcmLocalTime(datePart, timePart, derived);
  epochMsecTimestamp = local;
  epochMsecTimestampGmt = local - time.gmtOffset * 1000;
  if (derived)
    UseDerivedTimestamp();
  else
    SetTimeStampText(head);
}

void Message::SetSdlTimestamp(std::string_view line, const TraceTimeContext& time) {
  const std::string_view date = time.date;
  // The second "|" field; the scan stops there, however long the text.
  std::string_view timePart = "";
  if (const size_t first = line.find('|'); first != npos) {
    const size_t second = line.find('|', first + 1);
    timePart = Trim(line.substr(first + 1, second == npos ? npos : second - first - 1));
  }
  bool derived;
  const int64_t local = UcmLocalTime(date, timePart, derived);
  epochMsecTimestamp = local;
  usingGlobalGmtOffset = time.useDefaultOffset;
  epochMsecTimestampGmt = local - time.gmtOffset * 1000;
  if (derived) {
    UseDerivedTimestamp();
    return;
  }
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

// The number (1 to 12) of the month whose three-letter name, in any letter
// case, starts at `i`; 0 for none.
int MonthNumberAt(std::string_view t, size_t i) {
  if (i + 3 > t.size())
    return 0;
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
    return 0;
  // The three bytes in one word with the case bit set: a byte then equals a
  // lower-case letter only when it is that letter in either case.
  const uint32_t w =
      ((uint32_t(uint8_t(t[i])) << 16) | (uint32_t(uint8_t(t[i + 1])) << 8) | uint8_t(t[i + 2])) |
      0x202020u;
  constexpr auto kWord = [](const char* m) {
    return (uint32_t(uint8_t(m[0])) << 16) | (uint32_t(uint8_t(m[1])) << 8) | uint8_t(m[2]);
  };
  static constexpr uint32_t kMonths[] = {kWord("jan"), kWord("feb"), kWord("mar"), kWord("apr"),
                                         kWord("may"), kWord("jun"), kWord("jul"), kWord("aug"),
                                         kWord("sep"), kWord("oct"), kWord("nov"), kWord("dec")};
  for (int m = 0; m < 12; ++m)
    if (w == kMonths[m])
      return m + 1;
  return 0;
}

// The start of the run of bytes `c` that ends just before `end`.
size_t RunStart(std::string_view t, size_t end, bool digits) {
  while (end > 0 && (digits ? IsAsciiDigit(t[end - 1]) : t[end - 1] == ' '))
    --end;
  return end;
}

// The run of digits from `start` to `end` as LeadingNumber reads it.
int64_t RunNumber(std::string_view t, size_t start, size_t end) {
  // Eighteen digits always fit.
  if (end - start > 18)
    return Num(t.substr(start, end - start));
  int64_t v = 0;
  for (size_t i = start; i < end; ++i)
    v = v * 10 + (t[i] - '0');
  return v;
}

// Where a stamp "Mon +D[ Y] hh:mm:ss" has its fields.
struct IosStampAt {
  size_t clock = npos; // the hour's first digit; npos for no stamp
  size_t dayStart = 0, dayEnd = 0;
  size_t yearStart = 0, yearEnd = 0; // an empty run for no year
  int month = 0;
};

// The month name that ends, after one or more blanks, just before
// `dayStart`: its number, 0 for none.
int MonthBefore(std::string_view t, size_t dayStart) {
  const size_t blanks = RunStart(t, dayStart, false);
  if (blanks == dayStart || blanks < 3)
    return 0;
  return MonthNumberAt(t, blanks - 3);
}

// The stamp of each shape, with and without a year, whose clock starts at
// `h` (the clock and the blank before it already checked), read back from
// the clock: every field is a whole run, so each clock ends at most one
// stamp of each shape. `run` starts the digits before that blank.
bool IosStampWithoutYear(std::string_view t, size_t h, size_t run, IosStampAt& s) {
  const int month = MonthBefore(t, run);
  if (month == 0)
    return false;
  s = {.clock = h, .dayStart = run, .dayEnd = h - 1, .month = month};
  return true;
}

bool IosStampWithYear(std::string_view t, size_t h, size_t run, IosStampAt& s) {
  if (run < 2 || t[run - 1] != ' ' || !IsAsciiDigit(t[run - 2]))
    return false;
  const size_t dayStart = RunStart(t, run - 1, true);
  const int month = MonthBefore(t, dayStart);
  if (month == 0)
    return false;
  s = {.clock = h,
       .dayStart = dayStart,
       .dayEnd = run - 1,
       .yearStart = run,
       .yearEnd = h - 1,
       .month = month};
  return true;
}

// The computer's current local year, read once a second: a load dates many
// stamps without a year within one second.
int64_t CurrentLocalYear() {
  thread_local int64_t second = INT64_MIN;
  thread_local int64_t year = 0;
  const auto now = static_cast<int64_t>(std::time(nullptr));
  if (now != second) {
    year = LocalCivilOfUnixSeconds(now).value_or(CivilTime{}).year;
    second = now;
  }
  return year;
}

} // namespace

void Message::SetIosTimestamp(std::string_view text) {
  // The first match of four shapes, in this order: "Mon D hh:mm:ss.mmm",
  // "Mon D Y hh:mm:ss.mmm", "Mon D Y hh:mm:ss", "Mon D hh:mm:ss" (month in
  // any letter case, one or more blanks after it). Every shape ends in a
  // clock after a blank; clocks are taken left to right, so the first one
  // that ends a stamp of a shape gives that shape's first match. A stamp of
  // the first shape ends the walk.
  IosStampAt shapes[4];
  for (size_t c = FindBytePair(text, ':', 3); c != std::string_view::npos;
       c = FindBytePair(text, ':', 3, c + 1)) {
    // `c` as the clock's first colon: "d d : d d : d d" around it.
    if (c < 3 || text.size() - c < 6 || text[c - 3] != ' ' || !IsAsciiDigit(text[c - 2]) ||
        !IsAsciiDigit(text[c - 1]) || !IsAsciiDigit(text[c + 1]) || !IsAsciiDigit(text[c + 2]) ||
        !IsAsciiDigit(text[c + 4]) || !IsAsciiDigit(text[c + 5]))
      continue;
    const size_t h = c - 2;
    // Every shape has digits before the clock's blank.
    const size_t run = RunStart(text, h - 1, true);
    if (run == h - 1)
      continue;
    const bool msec = text.size() - c >= 10 && text[c + 6] == '.' && IsAsciiDigit(text[c + 7]) &&
                      IsAsciiDigit(text[c + 8]) && IsAsciiDigit(text[c + 9]);
    for (const bool withYear : {false, true}) {
      // Shapes 1 and 4 have no year, 2 and 3 one; 1 and 2 the fraction.
      IosStampAt& fraction = shapes[withYear ? 1 : 0];
      IosStampAt& whole = shapes[withYear ? 2 : 3];
      if (whole.clock != npos && (fraction.clock != npos || !msec))
        continue;
      IosStampAt found;
      if (!(withYear ? IosStampWithYear(text, h, run, found)
                     : IosStampWithoutYear(text, h, run, found)))
        continue;
      if (whole.clock == npos)
        whole = found;
      if (msec && fraction.clock == npos)
        fraction = found;
    }
    if (shapes[0].clock != npos)
      break;
  }
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  bool hasYear = false;
  for (int k = 0; k < 4; ++k) {
    const IosStampAt& s = shapes[k];
    if (s.clock == npos)
      continue;
    const auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    hasYear = s.yearEnd != s.yearStart;
    if (hasYear)
      year = RunNumber(text, s.yearStart, s.yearEnd);
    month = s.month;
    day = RunNumber(text, s.dayStart, s.dayEnd);
    hour = two(s.clock);
    minute = two(s.clock + 3);
    second = two(s.clock + 6);
    if (k < 2)
      ms = two(s.clock + 9) * 10 + (text[s.clock + 11] - '0');
    break;
  }
  if (!hasYear)
    year = CurrentLocalYear();
  // A log's entries mostly share their date; stamps with a year and without
  // one may take turns.
  thread_local CivilDayMemo days[2];
  epochMsecTimestamp = epochMsecTimestampGmt =
      days[hasYear].Seconds1904(year, month, day, hour, minute, second) * 1000 + ms;
  UseDerivedTimestamp();
}

void Message::SetIosEventTimestamp(uint64_t msecSince1970) {
  // Already UTC: a later change of the default offset must not move it.
  usingGlobalGmtOffset = false;
  epochMsecTimestamp = epochMsecTimestampGmt =
      static_cast<int64_t>(msecSince1970 + static_cast<uint64_t>(kMsec1904To1970));
  UseDerivedTimestamp();
}

namespace {

// The fields of a Synergy Lite stamp as numbers.
struct SynergyStamp {
  int64_t month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};

// The Synergy Lite stamp "Mon +d+ dd:dd:dd.dddddd" (any case) at the very
// start of the text; false when the text does not open with one. A match
// there is the first anywhere.
bool SynergyStampAtStart(std::string_view text, SynergyStamp& s) {
  s.month = MonthNumberAt(text, 0);
  if (s.month == 0)
    return false;
  size_t i = 3;
  while (i < text.size() && text[i] == ' ')
    ++i;
  const size_t day = i;
  while (i < text.size() && IsDigit(text[i]))
    ++i;
  // The clock after the day has a fixed shape: " dd:dd:dd.dddddd".
  if (day == 3 || day == i || text.size() - i < 16)
    return false;
  const char* c = text.data() + i;
  if (c[0] != ' ' || c[3] != ':' || c[6] != ':' || c[9] != '.')
    return false;
  for (const int k : {1, 2, 4, 5, 7, 8, 10, 11, 12, 13, 14, 15})
    if (!IsDigit(c[k]))
      return false;
  const auto two = [c](int k) { return (c[k] - '0') * 10 + (c[k + 1] - '0'); };
  s.day = Num(text.substr(day, i - day));
  s.hour = two(1);
  s.minute = two(4);
  s.second = two(7);
  s.msec = two(10) * 10 + (c[12] - '0');
  return true;
}

} // namespace

void Message::SetSynergyLiteTimestamp(std::string_view text, DebugLog* log) {
  static const Regex re(
      R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) +(\d+) (\d\d):(\d\d):(\d\d)\.(\d\d\d)(\d\d\d))");
  SynergyStamp s;
  bool found = SynergyStampAtStart(text, s);
  if (!found) {
    Match m;
    if ((found = re.Search(text, m)))
      s = {MonthNumberAt(m.Group(1), 0),
           Num(m.Group(2)),
           Num(m.Group(3)),
           Num(m.Group(4)),
           Num(m.Group(5)),
           Num(m.Group(6))};
  }
  int64_t secs;
  int64_t ms = 0;
  if (found) {
    secs = CivilToSeconds1904(CurrentLocalYear(), s.month, s.day, s.hour, s.minute, s.second);
    ms = s.msec;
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
  static constexpr TextShape kStamp("dddd-dd-dd dd:dd:dd,ddd\"");
  // An entry line opens with the attribute: when the text's first quote
  // ends its name, no attribute stands before it.
  constexpr size_t kSkip = kName.size() + 1;
  if (const size_t q = text.find('"'); q != npos && q >= kSkip && text[q - 1] == '=' &&
                                       EqualsNoCase(text.substr(q - kSkip, kName.size()), kName) &&
                                       kStamp.At(text, q + 1))
    return q + 1;
  for (size_t p = FindAttributeNoCase(text, kName, 0); p != npos;
       p = FindAttributeNoCase(text, kName, p + 1)) {
    if (kStamp.At(text, p + kName.size() + 2))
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
    static constexpr TextShape kLocal("dddd-dd-ddTdd:dd:dd");
    if (!kLocal.At(text, start))
      continue;
    size_t i = start + 19;
    if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
      ++i;
      while (i < text.size() && IsDigit(text[i]))
        ++i;
    }
    static constexpr TextShape kOffset("dd:dd");
    if (i >= text.size() || (text[i] != '+' && text[i] != '-') || !kOffset.At(text, i + 1))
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
  // One day's entries mostly follow one another.
  thread_local CivilDayMemo days;
  const int64_t seconds = days.Seconds1904(year, month, day, hour, minute, second);
  epochMsecTimestampGmt = seconds * 1000 + ms;
  // Hours and minutes count on past their range, so the offset simply adds.
  epochMsecTimestamp = epochMsecTimestampGmt + (offHours * 3600 + offMinutes * 60) * 1000;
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
