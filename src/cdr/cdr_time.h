// Display texts of CDR call times. The core writes one fixed form; the
// program passes the user's locale form (short date, long time) to the loads
// and imports that make call records.
#pragma once

#include <cstddef>
#include <string>

#include "core/time_model.h"

namespace sorvane {

class CdrTimeFormatter {
public:
  virtual ~CdrTimeFormatter() = default;
  // Date, one blank and time of day of the calendar fields as given: no
  // time-zone or daylight-saving shift. Called from load threads.
  virtual std::string Format(const CivilTime& t) const = 0;
};

// "YYYY-MM-DD HH:MM:SS".
class FixedCdrTimeFormatter final : public CdrTimeFormatter {
public:
  std::string Format(const CivilTime& t) const override;
};

// The fixed form, for records given no other.
const CdrTimeFormatter& DefaultCdrTimeFormatter();

// Bytes of the fixed form.
inline constexpr size_t kFixedCdrTimeSize = 19;
// Writes the fixed form of a time in the years 0 to 9999 to `out`
// (kFixedCdrTimeSize bytes).
void PutFixedCdrTime(const CivilTime& t, char* out);

// Seconds from 1904-01-01 of the first moment of 1904 and of 10000: call
// times outside count as no time.
inline constexpr int64_t kCdrFirstSecond1904 = 0;
inline constexpr int64_t kCdrEndSecond1904 = 255'485'145'600; // 10000-01-01 00:00:00

// Seconds on the 1904 scale of a count of `seconds` after an origin given on
// that scale, when the text holds a number and the result lies in the years
// 1904 to 9999; the fraction is dropped toward zero.
bool CdrSecondsFromText(std::string_view text, int64_t origin1904, int64_t& seconds1904);

} // namespace sorvane
