#include "cdr/cdr_data_struct.h"

#include "core/debug_log.h"
#include "core/time_model.h"

namespace sorvane {

namespace {

// Milliseconds from 1904 of a MM/DD/YYYY date and a HH:MM:SS.mmm time; a
// part of the wrong length reads as zeros.
int64_t DateTimeToMsec(DebugLog* log, std::string_view date, std::string_view time) {
  int64_t hour = 0, minute = 0, second = 0, msec = 0;
  if (time.size() == 12) {
    hour = LeadingNumber(time.substr(0, 2));
    minute = LeadingNumber(time.substr(3, 2));
    second = LeadingNumber(time.substr(6, 2));
    msec = LeadingNumber(time.substr(9, 3));
  } else {
    DebugMsgBox(log, "tempTimeString Length <> 12");
  }
  int64_t year = 0, month = 0, day = 0;
  if (date.size() == 10) {
    month = LeadingNumber(date.substr(0, 2));
    day = LeadingNumber(date.substr(3, 2));
    year = LeadingNumber(date.substr(6, 4));
  } else {
    DebugMsgBox(log, "tempTimeString Length <> 10");
  }
  return CivilToSeconds1904(year, month, day, hour, minute, second) * 1000 + msec;
}

} // namespace

CdrDataStruct::CdrDataStruct(std::string_view line, const TraceTimeContext& time,
                             std::string_view /*version*/, DebugLog* log)
    : log_(log) {
  ProcessCdrData(line, time);
}

void CdrDataStruct::ProcessCdrData(std::string_view line, const TraceTimeContext& time) {
  const size_t marker = FindNoCase(line, "CDR data ");
  if (marker == npos)
    return;
  size_t start = FindNoCase(line, ")-", marker);
  if (start != npos) {
    start += 2;
  } else {
    start = line.find('-');
    if (start == npos)
      return;
    start += 2;
  }
  std::string_view text = start < line.size() ? line.substr(start) : std::string_view();
  text = text.substr(0, text.find('|'));

  if (time.sdl)
    SetSdlTimestamp(line, time.date);
  else
    SetTimestamp(line);

  rawString.reserve(text.size());
  for (char ch : text) {
    if (ch != '\r' && ch != '\n')
      rawString.push_back(ch);
  }
}

void CdrDataStruct::SetTimestamp(std::string_view line) {
  const size_t b = line.find('|');
  size_t c = npos;
  for (size_t i = 0; i < line.size() && i < b; ++i) {
    if (line[i] == 'C' || line[i] == 'c') {
      c = i;
      break;
    }
  }
  const size_t n = c != npos ? c : (b != npos ? b : 0);
  const std::string_view prefix = Trim(line.substr(0, n));
  timeStamp.assign(prefix);
  const size_t s = prefix.find(' ');
  const std::string_view date = s == npos ? std::string_view() : prefix.substr(0, s);
  const std::string_view time = s == npos ? prefix : prefix.substr(s + 1);
  epochMsecTimestamp = DateTimeToMsec(log_, date, time);
}

void CdrDataStruct::SetSdlTimestamp(std::string_view line, std::string_view date) {
  const std::string_view time = line.find('|') != npos ? Trim(Field(line, '|', 1)) : "";
  timeStamp.reserve(date.size() + 1 + time.size());
  timeStamp.assign(date).append(" ").append(time);
  epochMsecTimestamp = DateTimeToMsec(log_, date, time);
}

} // namespace sorvane
