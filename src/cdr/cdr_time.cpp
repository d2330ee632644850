/*
 * Converts the number texts of call records into calendar times and display strings.
 * CdrSecondsFromText moves a count onto the 1904 scale and refuses what falls outside the accepted
 * years; the CdrDataStruct conversions then pass its result to SecondsToCivil1904 and a formatter,
 * or scale it to milliseconds. A refused text gives nullopt, 0 or an empty string.
 */
#include "cdr/cdr_time.h"

#include <cmath>

#include "cdr/cdr_data_struct.h"
#include "core/text.h"

namespace sorvane {

namespace {

const FixedCdrTimeFormatter kFixedFormatter;

char* PutDigits(char* out, int64_t v, int width) {
  // Fills from the right, so a short value gets leading zeros and a long one keeps only its low
  // digits: 7 at width 2 gives "07", 12345 at width 4 gives "2345".
  for (int i = width - 1; i >= 0; --i, v /= 10)
    out[i] = static_cast<char>('0' + v % 10);
  return out + width;
}

// Two digits of 0 to 99 at once; others as PutDigits writes them.
char* PutTwoDigits(char* out, int64_t v) {
  if (v < 0 || v > 99)
    return PutDigits(out, v, 2);
  const auto n = static_cast<int>(v);
  out[0] = static_cast<char>('0' + n / 10);
  out[1] = static_cast<char>('0' + n % 10);
  return out + 2;
}

} // namespace

void PutFixedCdrTime(const CivilTime& t, char* out) {
  if (t.year >= 0 && t.year <= 9999) {
    out = PutTwoDigits(out, t.year / 100);
    out = PutTwoDigits(out, t.year % 100);
  } else {
    out = PutDigits(out, t.year, 4);
  }
  *out++ = '-';
  out = PutTwoDigits(out, t.month);
  *out++ = '-';
  out = PutTwoDigits(out, t.day);
  *out++ = ' ';
  out = PutTwoDigits(out, t.hour);
  *out++ = ':';
  out = PutTwoDigits(out, t.minute);
  *out++ = ':';
  PutTwoDigits(out, t.second);
}

std::string FixedCdrTimeFormatter::Format(const CivilTime& t) const {
  if (t.year < 0 || t.year > 9999)
    return {};
  std::string out(kFixedCdrTimeSize, '\0');
  PutFixedCdrTime(t, out.data());
  return out;
}

const CdrTimeFormatter& DefaultCdrTimeFormatter() {
  return kFixedFormatter;
}

bool CdrSecondsFromText(std::string_view text, int64_t origin1904, int64_t& seconds1904) {
  // Read as a real number so that any count of digits stays in range.
  const double v = std::trunc(LeadingDouble(text)) + static_cast<double>(origin1904);
  // Written as a negated in-range test so that a NaN, which fails every comparison, is refused
  // too. It must come before the cast, because converting a double beyond the range of int64_t is
  // undefined.
  if (!(v >= static_cast<double>(kCdrFirstSecond1904) &&
        v < static_cast<double>(kCdrEndSecond1904)))
    return false;
  seconds1904 = static_cast<int64_t>(v);
  return true;
}

std::optional<CivilTime> CdrDataStruct::ConvertUtcDateTimeToSysDate(std::string_view unixSeconds) {
  int64_t s = 0;
  if (!CdrSecondsFromText(unixSeconds, kSeconds1904To1970, s))
    return std::nullopt;
  return SecondsToCivil1904(s);
}

int64_t CdrDataStruct::ConvertUtcDateTimeToSysMsec(std::string_view unixSeconds) {
  int64_t s = 0;
  // The milliseconds stay on the 1904 scale, so 0 stands both for a refused text and for the first
  // moment of 1904.
  return CdrSecondsFromText(unixSeconds, kSeconds1904To1970, s) ? s * 1000 : 0;
}

std::string CdrDataStruct::ConvertUtcDateTimeToString(std::string_view unixSeconds,
                                                      const CdrTimeFormatter& form) {
  int64_t s = 0;
  if (!CdrSecondsFromText(unixSeconds, kSeconds1904To1970, s))
    return {};
  return form.Format(SecondsToCivil1904(s));
}

std::string CdrDataStruct::Convert1904UtcDateTimeToString(std::string_view seconds1904,
                                                          const CdrTimeFormatter& form) {
  int64_t s = 0;
  if (!CdrSecondsFromText(seconds1904, 0, s))
    return {};
  return form.Format(SecondsToCivil1904(s));
}

} // namespace sorvane
