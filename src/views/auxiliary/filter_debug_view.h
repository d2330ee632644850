// What the "Filter Data Debug" window shows of a filter record: four
// criteria, each with its switch, copied once on each refresh.
#pragma once

#include <string>

namespace sorvane {

class FilterData;

struct FilterDebugFields {
  bool callRefOn = false;
  std::string callRefText; // "0x" and hex digits
  bool ipAddressOn = false;
  std::string ipAddress;
  bool protocolOn = false;
  std::string protocol;
  bool searchTextOn = false;
  std::string searchText;

  bool operator==(const FilterDebugFields&) const = default;
};

// The fields of the record; a missing record reads as a new one.
FilterDebugFields ReadFilterDebugFields(const FilterData* record);

} // namespace sorvane
