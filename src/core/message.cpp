#include "core/message.h"

#include <array>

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

Message::Extras& Message::extras() {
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
  extras().decodeCache = std::move(text);
}

void Message::SetMsgHash(std::string hash) {
  msgHashPending_ = false;
  if (hash.empty() && !extras_)
    return;
  extras().messageHash = std::move(hash);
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
  return timeStampDerived ? FormatTimestamp(epochMsecTimestamp) : timeStampText;
}

void Message::SetTimeStampText(std::string_view text) {
  char derived[96];
  if (text.size() == 23 &&
      text == std::string_view(derived, FormatTimestampTo(epochMsecTimestamp, derived))) {
    timeStampDerived = true;
    timeStampText.clear();
    timeStampText.shrink_to_fit();
  } else {
    timeStampDerived = false;
    timeStampText.assign(text);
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
ClockFields ReadClock(std::string_view t) {
  ClockFields f;
  if (t.size() == 12) {
    f.hour = Num(Mid(t, 1, 2));
    f.minute = Num(Mid(t, 4, 2));
    f.second = Num(Mid(t, 7, 2));
    f.msec = Num(Mid(t, 10, 3));
  }
  return f;
}

// "MM/DD/YYYY" by position; other lengths leave zeros.
void ReadDate(std::string_view d, int64_t& year, int64_t& month, int64_t& day) {
  year = month = day = 0;
  if (d.size() == 10) {
    month = Num(Mid(d, 1, 2));
    day = Num(Mid(d, 4, 2));
    year = Num(Mid(d, 7, 4));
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
  std::string text;
  text.reserve(date.size() + 1 + timePart.size());
  text.append(date).append(" ").append(timePart);
  SetTimeStampText(text);
}

// --- setters that compose a date from found fields ---

void Message::SetIosTimestamp(std::string_view text) {
#define SORVANE_MONTHS "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"
  static const Regex p1(SORVANE_MONTHS R"( +(\d+) (\d\d):(\d\d):(\d\d)\.(\d\d\d))");
  static const Regex p2(SORVANE_MONTHS R"( +(\d+) (\d+) (\d\d):(\d\d):(\d\d)\.(\d\d\d))");
  static const Regex p3(SORVANE_MONTHS R"( +(\d+) (\d+) (\d\d):(\d\d):(\d\d))");
  static const Regex p4(SORVANE_MONTHS R"( +(\d+) (\d\d):(\d\d):(\d\d))");
#undef SORVANE_MONTHS
  Match m;
  FoundTime f;
  std::string_view monthText;
  if (p1.Search(text, m)) {
    f = {false, {}, {}, m.Group(2), m.Group(3), m.Group(4), m.Group(5), m.Group(6)};
  } else if (p2.Search(text, m)) {
    f = {true, m.Group(3), {}, m.Group(2), m.Group(4), m.Group(5), m.Group(6), m.Group(7)};
  } else if (p3.Search(text, m)) {
    f = {true, m.Group(3), {}, m.Group(2), m.Group(4), m.Group(5), m.Group(6), "0"};
  } else if (p4.Search(text, m)) {
    f = {false, {}, {}, m.Group(2), m.Group(3), m.Group(4), m.Group(5), "0"};
  }
  if (m.Matched())
    monthText = m.Group(1);
  const int64_t secs = ComposeSeconds(f, Num(MonthToDigit(monthText)));
  epochMsecTimestamp = epochMsecTimestampGmt = secs * 1000 + Num(f.msec);
  timeStampDerived = true;
  timeStampText.clear();
}

void Message::SetIosEventTimestamp(uint64_t msecSince1970) {
  // Already UTC: a later change of the default offset must not move it.
  usingGlobalGmtOffset = false;
  epochMsecTimestamp = epochMsecTimestampGmt =
      static_cast<int64_t>(msecSince1970 + static_cast<uint64_t>(kMsec1904To1970));
  timeStampDerived = true;
  timeStampText.clear();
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
  timeStampDerived = true;
  timeStampText.clear();
}

namespace {

// Whether `text` from `at` reads `shape`, where '9' stands for any digit,
// a letter for that letter in any case and any other byte for itself.
bool ShapeAt(std::string_view text, size_t at, std::string_view shape) {
  if (at > text.size() || text.size() - at < shape.size())
    return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = text[at + i];
    const bool ok = shape[i] == '9' ? IsDigit(c) : ToLowerAscii(c) == ToLowerAscii(shape[i]);
    if (!ok)
      return false;
  }
  return true;
}

// The first UTCTime="YYYY-MM-DD hh:mm:ss,mmm" (name in any case): the
// position of its digits, npos when none.
size_t FindVcsUtcTime(std::string_view text) {
  constexpr std::string_view kName = "UTCTime=\"";
  for (size_t p = FindNoCase(text, kName); p != npos; p = FindNoCase(text, kName, p + 1)) {
    if (ShapeAt(text, p + kName.size(), "9999-99-99 99:99:99,999\""))
      return p + kName.size();
  }
  return npos;
}

// The first YYYY-MM-DDThh:mm:ss[.fraction](+|-)hh:mm (T in any case): the
// position of its offset's sign, npos when none. The colon after the hour
// anchors each try.
size_t FindVcsOffsetSign(std::string_view text) {
  constexpr size_t kColon = 13; // "YYYY-MM-DDThh" before it
  for (size_t c = text.find(':', kColon); c != npos; c = text.find(':', c + 1)) {
    const size_t start = c - kColon;
    if (!ShapeAt(text, start, "9999-99-99T99:99:99"))
      continue;
    size_t p = start + 19;
    if (p + 1 < text.size() && text[p] == '.' && IsDigit(text[p + 1])) {
      ++p;
      while (p < text.size() && IsDigit(text[p]))
        ++p;
    }
    if (p < text.size() && (text[p] == '+' || text[p] == '-') && ShapeAt(text, p + 1, "99:99"))
      return p;
  }
  return npos;
}

// The value of `n` digits at `at`, which ShapeAt has checked.
int64_t DigitsAt(std::string_view text, size_t at, size_t n) {
  int64_t v = 0;
  for (size_t i = at; i < at + n; ++i)
    v = v * 10 + (text[i] - '0');
  return v;
}

} // namespace

void Message::SetVcsTimestamp(std::string_view text) {
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  int64_t offHours = 0, offMinutes = 0;
  if (const size_t t = FindVcsUtcTime(text); t != npos) {
    year = DigitsAt(text, t, 4);
    month = DigitsAt(text, t + 5, 2);
    day = DigitsAt(text, t + 8, 2);
    hour = DigitsAt(text, t + 11, 2);
    minute = DigitsAt(text, t + 14, 2);
    second = DigitsAt(text, t + 17, 2);
    ms = DigitsAt(text, t + 20, 3);
    // The local time may carry a fraction of a second before its offset.
    if (const size_t sign = FindVcsOffsetSign(text); sign != npos) {
      offHours = DigitsAt(text, sign + 1, 2);
      offMinutes = DigitsAt(text, sign + 4, 2);
      if (text[sign] == '-') {
        offHours = -offHours;
        offMinutes = -offMinutes;
      }
    }
  }
  epochMsecTimestampGmt = CivilToSeconds1904(year, month, day, hour, minute, second) * 1000 + ms;
  epochMsecTimestamp =
      CivilToSeconds1904(year, month, day, hour + offHours, minute + offMinutes, second) * 1000 +
      ms;
  usingGlobalGmtOffset = false;
  timeStampDerived = true;
  timeStampText.clear();
}

void Message::SetWallClockTime(int64_t msecFrom1904) {
  epochMsecTimestamp = epochMsecTimestampGmt = msecFrom1904;
  timeStampDerived = true;
  timeStampText.clear();
}

void Message::SetUtcTime(int64_t msecFrom1904, std::string shownText) {
  epochMsecTimestamp = epochMsecTimestampGmt = msecFrom1904;
  usingGlobalGmtOffset = false;
  timeStampDerived = shownText.empty();
  timeStampText = std::move(shownText);
}

} // namespace sorvane
