/*
 * Turns a list of per-class counts and a byte figure into one text: the sum of the counts, the
 * memory in use, then the sorted class rows. TakeMemoryCensusReport supplies the current figures.
 */
#include "views/auxiliary/memory_census_report.h"

#include <algorithm>

#include "core/text.h"

namespace sorvane {

std::string GroupThousands(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of
    // three: 1234567 breaks at i = 1 and i = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string MemoryCensusReport(std::vector<InstanceCensus::Count> counts, uint64_t memoryBytes) {
  int64_t total = 0;
  for (const InstanceCensus::Count& c : counts)
    total += c.count;
  std::sort(counts.begin(), counts.end(),
            [](const InstanceCensus::Count& a, const InstanceCensus::Count& b) {
              if (a.count != b.count)
                return a.count < b.count;
              return ToLower(a.name) < ToLower(b.name);
            });
  std::string report = "Object Count: " + std::to_string(total) + "\r\n";
  report += "Memory Used: " + GroupThousands(memoryBytes) + "\r\n\r\n";
  for (const InstanceCensus::Count& c : counts) {
    std::string number = std::to_string(c.count);
    // 42 becomes 000042. Without the test, a count of seven digits would make the unsigned
    // subtraction wrap round.
    if (number.size() < 6)
      number.insert(0, 6 - number.size(), '0');
    report += number + " " + c.name + "\r\n";
  }
  return report;
}

std::string TakeMemoryCensusReport() {
  return MemoryCensusReport(InstanceCensus::Take(), InstanceCensus::MemoryInUse());
}

} // namespace sorvane
