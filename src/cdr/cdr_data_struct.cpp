#include "cdr/cdr_data_struct.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "cdr/cdr_fields.h"
#include "cdr/cdr_time.h"
#include "core/debug_log.h"

namespace sorvane {

namespace {

static_assert(kCdrColumnCount <= 255, "a held column's number is one byte");

// The first room for held columns of a record that is set column by column.
constexpr size_t kFirstTexts = 8;
// The first block of texts with its head (one 256-byte malloc chunk),
// unless a larger one is asked for; each later block has twice the bytes
// of the one before.
constexpr size_t kFirstBlockBytes = 240;
// Bytes a CDR line's record keeps beside its raw text for its three call
// times and their display texts (more take a new block).
constexpr size_t kTimeTextBytes = 192;
// The same for a trace line's date and time.
constexpr size_t kTraceTimeBytes = 32;

constexpr int64_t kColOrigination = 4;
constexpr int64_t kColConnect = 47;
constexpr int64_t kColDisconnect = 48;

// Whole minutes of the remainder after whole hours (-59 to 59) to the
// quarter hour and the change of the hour.
struct QuarterRow {
  int64_t fromMinute, toMinute, quarter, hourStep;
};
constexpr std::array<QuarterRow, 9> kQuarterHours = {{
    {51, 59, 0, 1},
    {41, 50, 45, 0},
    {21, 40, 30, 0},
    {11, 20, 15, 0},
    {-10, 10, 0, 0},
    {-20, -11, -15, 0},
    {-40, -21, -30, 0},
    {-50, -41, -45, 0},
    {-59, -51, 0, -1},
}};

// One field of a CDR line: a view into the text, or, for a quoted value
// with doubled quotes (or text after its closing quote), the value to copy.
struct CsvField {
  std::string_view view;
  bool needsCopy = false;
};

// Reads the field at `pos` by the CSV rules: a value in double quotes may
// hold commas and doubled quotes; an unclosed quote runs to the text's end.
// Returns the position after the field's comma, or npos after the last one.
size_t ReadCsvField(std::string_view text, size_t pos, CsvField& field, bool& unclosed) {
  const char* p = text.data();
  const size_t n = text.size();
  field = {};
  if (pos < n && p[pos] == '"') {
    size_t q = pos + 1;
    for (;;) {
      while (q < n && p[q] != '"')
        ++q;
      if (q >= n) {
        unclosed = true;
        field.view = text.substr(pos + 1);
        field.needsCopy = field.view.find("\"\"") != npos;
        return npos;
      }
      if (q + 1 < n && p[q + 1] == '"') {
        field.needsCopy = true;
        q += 2;
        continue;
      }
      break;
    }
    size_t end = q + 1;
    while (end < n && p[end] != ',')
      ++end;
    if (end > q + 1)
      field.needsCopy = true; // text after the closing quote stays, as written
    field.view = field.needsCopy ? text.substr(pos, end - pos) : text.substr(pos + 1, q - pos - 1);
    return end < n ? end + 1 : npos;
  }
  size_t end = pos;
  while (end < n && p[end] != ',')
    ++end;
  field.view = text.substr(pos, end - pos);
  return end < n ? end + 1 : npos;
}

// The value of a quoted field that needs a copy: quotes taken off, doubled
// quotes made single, text after the closing quote kept.
std::string Unquote(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  size_t i = 1;
  for (; i < raw.size(); ++i) {
    if (raw[i] == '"') {
      if (i + 1 < raw.size() && raw[i + 1] == '"') {
        out.push_back('"');
        ++i;
        continue;
      }
      ++i;
      break;
    }
    out.push_back(raw[i]);
  }
  out.append(raw.substr(std::min(i, raw.size())));
  return out;
}

void AppendNumber(std::string& out, int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// A call time moved by the offset: its new text and display text, and its
// count in ms from 1904; none for no time.
struct ShiftedTime {
  bool valid = false;
  std::string text;
  std::string formatted;
  int64_t msec = 0;
};

ShiftedTime ShiftTime(std::string_view text, int64_t offset, const CdrTimeFormatter& form) {
  ShiftedTime t;
  const double v = std::trunc(LeadingDouble(text));
  if (v == 0)
    return t; // "0", empty or no number: no time, kept as written
  const double s = v + static_cast<double>(offset) + static_cast<double>(kSeconds1904To1970);
  if (!(s >= static_cast<double>(kCdrFirstSecond1904) &&
        s < static_cast<double>(kCdrEndSecond1904)))
    return t;
  const auto s1904 = static_cast<int64_t>(s);
  t.valid = true;
  AppendNumber(t.text, s1904 - kSeconds1904To1970);
  t.formatted = form.Format(SecondsToCivil1904(s1904));
  t.msec = s1904 * 1000;
  return t;
}

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (!IsDigit(c))
      return false;
  return !s.empty();
}

} // namespace

CdrDataStruct::CdrDataStruct(std::string_view line, const TraceTimeContext& time,
                             std::string_view /*version*/, DebugLog* log)
    : log_(log) {
  ProcessCdrData(line, time);
}

CdrPtr CdrDataStruct::FromTraceLine(std::string_view line, const TraceTimeContext& time,
                                    std::string_view /*version*/, DebugLog* log,
                                    const std::shared_ptr<MessageArena>& arena,
                                    const CdrTimeFormatter* times) {
  auto record = MakeInArena<CdrDataStruct>(arena, log, times);
  if (!record->ProcessCdrData(line, time))
    return nullptr;
  return record;
}

int64_t CdrDataStruct::GetCdrField(std::string_view key) {
  return CdrFieldOfKey(key);
}

CdrDataStruct::~CdrDataStruct() {
  while (blocks_) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
  if (!textsInBlock_)
    ::operator delete(texts_);
}

void CdrDataStruct::ReserveTexts(size_t n) {
  n = std::min(n, static_cast<size_t>(kCdrColumnCount));
  if (n <= capacity_)
    return;
  const size_t columnBytes = std::max(n, size_t{kColumnBytes});
  auto* texts = static_cast<Text*>(::operator new(sizeof(Text) * n + columnBytes));
  auto* columns = reinterpret_cast<uint8_t*>(texts + n);
  if (count_ != 0) {
    std::memcpy(static_cast<void*>(texts), texts_, count_ * sizeof(Text));
    std::memcpy(columns, Columns(), count_);
  }
  std::memset(columns + count_, 0, columnBytes - count_);
  if (!textsInBlock_)
    ::operator delete(texts_);
  texts_ = texts;
  textsInBlock_ = false;
  capacity_ = static_cast<uint8_t>(n);
}

void CdrDataStruct::ReserveFirstTexts() {
  // One allocation for the first texts and the first block of their bytes.
  constexpr size_t kTextsBytes = sizeof(Text) * kFirstTexts + kColumnBytes;
  static_assert(kFirstTexts <= kColumnBytes && kTextsBytes % alignof(Text) == 0);
  Reserve(kTextsBytes + kFirstBlockBytes - sizeof(Block));
  char* bytes = Allocate(kTextsBytes);
  std::memset(bytes + sizeof(Text) * kFirstTexts, 0, kColumnBytes);
  texts_ = reinterpret_cast<Text*>(bytes);
  textsInBlock_ = true;
  capacity_ = static_cast<uint8_t>(kFirstTexts);
}

CdrDataStruct::Text& CdrDataStruct::AddText(CdrField field) {
  if (count_ == capacity_) {
    if (capacity_ == 0 && !blocks_)
      ReserveFirstTexts();
    else
      ReserveTexts(capacity_ == 0 ? kFirstTexts : 2 * size_t{capacity_});
  }
  reinterpret_cast<uint8_t*>(texts_ + capacity_)[count_] = static_cast<uint8_t>(field);
  Text& text = texts_[count_++];
  text = {};
  return text;
}

void CdrDataStruct::Reserve(size_t n) {
  if (blocks_ && static_cast<size_t>(blocks_->end - blocks_->free) >= n)
    return;
  void* memory = ::operator new(sizeof(Block) + n);
  char* bytes = static_cast<char*>(memory) + sizeof(Block);
  blocks_ = ::new (memory) Block{blocks_, bytes, bytes + n};
}

char* CdrDataStruct::Allocate(size_t n) {
  if (!blocks_ || static_cast<size_t>(blocks_->end - blocks_->free) < n) {
    const size_t last =
        blocks_ ? static_cast<size_t>(blocks_->end - reinterpret_cast<char*>(blocks_ + 1)) : 0;
    Reserve(std::max({n, 2 * last, kFirstBlockBytes - sizeof(Block)}));
  }
  char* p = blocks_->free;
  blocks_->free += n;
  return p;
}

std::string_view CdrDataStruct::Own(std::string_view text) {
  char* p = Allocate(text.size());
  if (!text.empty())
    std::memcpy(p, text.data(), text.size());
  return {p, text.size()};
}

CdrDataStruct::Text CdrDataStruct::NewRoom(std::string_view value, size_t room) {
  room = std::max(room, value.size());
  if (room > UINT32_MAX) // too large to say in a room's size: a plain copy
    return {Own(value).data(), value.size()};
  const auto size = static_cast<uint32_t>(room);
  char* p = Allocate(sizeof size + room);
  std::memcpy(p, &size, sizeof size);
  p += sizeof size;
  if (!value.empty())
    std::memcpy(p, value.data(), value.size());
  return {p, value.size() | Text::kOwnsRoom};
}

bool CdrDataStruct::ProcessCdrData(std::string_view line, const TraceTimeContext& time) {
  const size_t marker = FindNoCase(line, "CDR data ");
  if (marker == npos)
    return false;
  size_t start = FindNoCase(line, ")-", marker);
  if (start == npos) {
    start = line.find('-', marker);
    if (start == npos)
      return false;
  }
  start += 2; // past ")-", or past "-" and the character behind it
  std::string_view text = start < line.size() ? line.substr(start) : std::string_view();
  text = text.substr(0, text.find('|'));
  if (Trim(text).empty())
    return false;

  // One block for the trace time, the raw text and the call times.
  Reserve(kTraceTimeBytes + text.size() + kTimeTextBytes);
  if (time.sdl)
    SetSdlTimestamp(line, time.date);
  else
    SetTimestamp(line);
  FillColumns(text, true);
  return true;
}

void CdrDataStruct::ProcessRawCdrData(std::string_view line) {
  FillColumns(line, false);
}

void CdrDataStruct::FillColumns(std::string_view text, bool fromTrace) {
  size_t breaks = 0;
  if (text.find('\n') != npos || text.find('\r') != npos)
    for (char c : text)
      breaks += c == '\r' || c == '\n';
  Reserve(text.size() - breaks + kTimeTextBytes);
  char* raw = Allocate(text.size() - breaks);
  if (breaks == 0) {
    if (!text.empty())
      std::memcpy(raw, text.data(), text.size());
  } else {
    char* out = raw;
    for (char c : text)
      if (c != '\r' && c != '\n')
        *out++ = c;
  }
  rawString = {raw, text.size() - breaks};

  // The columns are read first, so the record takes room for them once.
  // Only the columns the line has are set, each once.
  struct Column {
    const char* data;
    size_t size;
    operator std::string_view() const { return {data, size}; }
  };
  Column values[kCdrColumnCount];
  bool unclosed = false;
  int64_t fields = 0;
  size_t pos = 0;
  size_t given = 0;
  for (;;) {
    CsvField f;
    const size_t next = ReadCsvField(rawString, pos, f, unclosed);
    if (IsCopiedCdrColumn(fields)) {
      const std::string_view value = f.needsCopy ? Own(Unquote(f.view)) : f.view;
      values[static_cast<size_t>(fields)] = {value.data(), value.size()};
      given += !value.empty();
    } else if (fields < kCdrColumnCount) {
      values[static_cast<size_t>(fields)] = {nullptr, 0};
    }
    ++fields;
    if (next == npos)
      break;
    pos = next;
  }
  ReserveTexts(count_ + given);
  const int64_t read = std::min(fields, kCdrColumnCount);
  if (count_ == 0) {
    // A fresh record takes its columns in order without looking for them.
    Text* texts = texts_;
    uint8_t* columns = reinterpret_cast<uint8_t*>(texts + capacity_);
    size_t n = 0;
    for (int64_t column = 0; column < read; ++column) {
      const std::string_view value = values[static_cast<size_t>(column)];
      if (!value.empty()) { // columns never copied stay empty
        texts[n] = {value.data(), value.size()};
        columns[n++] = static_cast<uint8_t>(column);
      }
    }
    count_ = static_cast<uint8_t>(n);
  } else {
    for (int64_t column = 0; column < read; ++column)
      if (IsCopiedCdrColumn(column))
        Put(static_cast<CdrField>(column), values[static_cast<size_t>(column)]);
  }
  if (log_ && fields < kCdrColumnCount) {
    // The row put together in one string.
    char count[24];
    const std::string_view counted(count, std::to_chars(count, count + sizeof count, fields).ptr);
    const std::string_view head = Left(rawString, 80);
    std::string row;
    row.reserve(40 + counted.size() + head.size());
    row.append("CDR line with ").append(counted).append(" of 133 columns: ").append(head);
    log_->Append(row);
  }
  if (log_ && unclosed)
    log_->Append("CDR line with an unclosed quote: " + std::string(Left(rawString, 80)));

  // The offset comes from the disconnect time, then all three times move by it.
  if (fromTrace) {
    gmtOffsetSecs = 0;
    const char* why = nullptr;
    if (fields <= kColDisconnect)
      why = "CDR time offset 0: the line has no disconnect time";
    else if (!(std::trunc(LeadingDouble(dateTimeDisconnect())) > 0))
      why = "CDR time offset 0: the disconnect time is not a positive number";
    else if (!traceTimeKnown_)
      why = "CDR time offset 0: the trace time of the line is not readable";
    else
      gmtOffsetSecs = FindTimeOffset(dateTimeDisconnect(), epochMsecTimestamp);
    if (why && log_)
      log_->Append(why);
  }

  struct TimeRow {
    int64_t column;
    CdrField text;
    std::string_view CdrDataStruct::*formatted;
    int64_t CdrDataStruct::*msec;
  };
  static constexpr TimeRow kTimes[] = {
      {kColDisconnect, CdrField::dateTimeDisconnect, &CdrDataStruct::dateTimeDisconnectFormatted,
       &CdrDataStruct::dateTimeDisconnectMsec},
      {kColConnect, CdrField::dateTimeConnect, &CdrDataStruct::dateTimeConnectFormatted, nullptr},
      {kColOrigination, CdrField::dateTimeOrigination, &CdrDataStruct::dateTimeOriginationFormatted,
       &CdrDataStruct::dateTimeOriginationMsec},
  };
  ShiftedTime shifted[3];
  size_t derived = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (fields <= kTimes[i].column)
      continue;
    shifted[i] = ShiftTime(Field(kTimes[i].text), gmtOffsetSecs, TimeForm());
    derived += shifted[i].text.size() + shifted[i].formatted.size();
  }
  // The rewritten texts share one owned text.
  char* all = derived == 0 ? nullptr : Allocate(derived);
  size_t offsets[3][2] = {};
  size_t used = 0;
  for (size_t i = 0; i < 3; ++i) {
    for (size_t k = 0; k < 2; ++k) {
      const std::string& piece = k == 0 ? shifted[i].text : shifted[i].formatted;
      offsets[i][k] = used;
      if (!piece.empty())
        std::memcpy(all + used, piece.data(), piece.size());
      used += piece.size();
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    const TimeRow& row = kTimes[i];
    if (fields <= row.column)
      continue;
    if (row.msec)
      this->*row.msec = shifted[i].msec;
    if (!shifted[i].valid) {
      this->*row.formatted = {};
      continue;
    }
    Put(row.text, {all + offsets[i][0], shifted[i].text.size()});
    this->*row.formatted = {all + offsets[i][1], shifted[i].formatted.size()};
  }
}

int64_t CdrDataStruct::FindTimeOffset(std::string_view utcSeconds, int64_t traceMsec) {
  const double t = static_cast<double>(traceMsec) / 1000.0;
  const double c = static_cast<double>(kSeconds1904To1970) + LeadingDouble(utcSeconds);
  double d = std::trunc(t - c);
  // Far beyond any clock difference; keeps the cut in range.
  constexpr double kLimit = 1e15;
  d = d > kLimit ? kLimit : (d < -kLimit ? -kLimit : d);
  const auto D = static_cast<int64_t>(d);
  int64_t hours = D / 3600;
  const int64_t minutes = (D - 3600 * hours) / 60;
  int64_t quarter = 0;
  for (const QuarterRow& row : kQuarterHours) {
    if (minutes >= row.fromMinute && minutes <= row.toMinute) {
      quarter = row.quarter;
      hours += row.hourStep;
      break;
    }
  }
  return 3600 * hours + 60 * quarter;
}

std::string_view CdrDataStruct::StripQuotes(std::string_view value) {
  if (value.size() < 2)
    return value;
  if (value.front() == '"')
    value.remove_prefix(1);
  if (value.back() == '"')
    value.remove_suffix(1);
  return value;
}

void CdrDataStruct::ReadTraceTime(std::string_view date, std::string_view time) {
  epochMsecTimestamp = 0;
  traceTimeKnown_ = false;
  bool ok = true;
  if (time.size() != 12) {
    DebugMsgBox(log_, "tempTimeString Length <> 12");
    ok = false;
  }
  if (date.size() != 10) {
    DebugMsgBox(log_, "tempTimeString Length <> 10");
    ok = false;
  }
  if (!ok)
    return;
  // The separators are not looked at; the numbers must be numbers of their range.
  const std::string_view parts[] = {date.substr(0, 2), date.substr(3, 2), date.substr(6, 4),
                                    time.substr(0, 2), time.substr(3, 2), time.substr(6, 2),
                                    time.substr(9, 3)};
  for (std::string_view p : parts)
    ok = ok && AllDigits(p);
  const int64_t month = LeadingNumber(parts[0]), day = LeadingNumber(parts[1]),
                year = LeadingNumber(parts[2]), hour = LeadingNumber(parts[3]),
                minute = LeadingNumber(parts[4]), second = LeadingNumber(parts[5]),
                msec = LeadingNumber(parts[6]);
  ok = ok && month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1904 && hour < 24 &&
       minute < 60 && second < 60;
  if (!ok) {
    DebugMsgBox(log_, "CDR line time not readable");
    return;
  }
  epochMsecTimestamp = CivilToSeconds1904(year, month, day, hour, minute, second) * 1000 + msec;
  traceTimeKnown_ = true;
}

void CdrDataStruct::SetTimestamp(std::string_view line) {
  // The time text ends before the first "C" (either case) when that comes
  // before the first "|", else at the "|"; a line without "|" has none.
  const size_t bar = line.find('|');
  size_t n = 0;
  if (bar != npos) {
    n = bar;
    for (size_t i = 0; i < bar; ++i) {
      if (line[i] == 'C' || line[i] == 'c') {
        n = i;
        break;
      }
    }
  }
  const std::string_view prefix = Trim(line.substr(0, n));
  timeStamp = prefix.empty() ? std::string_view() : Own(prefix);
  const size_t blank = prefix.find(' ');
  const std::string_view date = blank == npos ? std::string_view() : prefix.substr(0, blank);
  const std::string_view time = blank == npos ? prefix : prefix.substr(blank + 1);
  ReadTraceTime(date, time);
}

void CdrDataStruct::SetSdlTimestamp(std::string_view line, std::string_view date) {
  const std::string_view time = line.find('|') != npos ? Trim(sorvane::Field(line, '|', 1)) : "";
  char* text = Allocate(date.size() + 1 + time.size());
  if (!date.empty())
    std::memcpy(text, date.data(), date.size());
  text[date.size()] = ' ';
  if (!time.empty())
    std::memcpy(text + date.size() + 1, time.data(), time.size());
  timeStamp = {text, date.size() + 1 + time.size()};
  ReadTraceTime(date, time);
}

void CdrDataStruct::SetRawTimestamp() {
  timeStamp = "TDB";
}

void CdrDataStruct::Put(CdrField field, std::string_view value) {
  if (Text* text = Find(field))
    *text = {value.data(), value.size()};
  else if (!value.empty())
    AddText(field) = {value.data(), value.size()};
}

void CdrDataStruct::Replace(Text* text, CdrField field, std::string_view value) {
  if (!text) {
    if (!value.empty()) {
      Text& added = AddText(field); // the first takes its room before its bytes
      added = NewRoom(value, 0);
    }
    return;
  }
  if (!text->OwnsRoom()) {
    *text = value.empty() ? Text{} : NewRoom(value, 0);
    return;
  }
  uint32_t room = 0;
  std::memcpy(&room, text->data - sizeof room, sizeof room);
  if (value.size() > room) {
    // A text longer than the room before: twice that room, so a column
    // whose texts keep growing holds a bounded share of dead bytes.
    *text = NewRoom(value, 2 * size_t{room});
    return;
  }
  if (!value.empty()) // the value may be part of the room itself
    std::memmove(const_cast<char*>(text->data), value.data(), value.size());
  text->bits = value.size() | Text::kOwnsRoom;
}

void CdrDataStruct::SetOriginationFromMsec(int64_t msec1904) {
  dateTimeOriginationMsec = msec1904;
  const int64_t seconds = (msec1904 - msec1904 % 1000) / 1000;
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, seconds);
  SetText(CdrField::dateTimeOrigination, {digits, static_cast<size_t>(written.ptr - digits)});
  // The display text as the seconds' text would give it: none outside the
  // years 1904 to 9999.
  if (seconds < kCdrFirstSecond1904 || seconds >= kCdrEndSecond1904) {
    dateTimeOriginationFormatted = Own({});
    return;
  }
  const CivilTime civil = SecondsToCivil1904(seconds);
  if (times_ && times_ != &DefaultCdrTimeFormatter()) {
    dateTimeOriginationFormatted = Own(times_->Format(civil));
    return;
  }
  char* text = Allocate(kFixedCdrTimeSize);
  PutFixedCdrTime(civil, text);
  dateTimeOriginationFormatted = {text, kFixedCdrTimeSize};
}

size_t CdrDataStruct::OwnedBytes() const {
  size_t bytes = sizeof(*this);
  if (capacity_ != 0 && !textsInBlock_) // else counted with the blocks
    bytes += capacity_ * sizeof(Text) + std::max(capacity_, kColumnBytes);
  for (const Block* b = blocks_; b; b = b->next)
    bytes += static_cast<size_t>(b->end - reinterpret_cast<const char*>(b));
  return bytes;
}

} // namespace sorvane
