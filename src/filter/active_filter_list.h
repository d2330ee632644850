// The ordered filter lines, numbered from 0. A message passes the list when
// one line passes it. The list stores the line objects it is given and hands
// them out, so a holder that changes a line changes the list's line.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "filter/filter_data.h"

namespace sorvane {

class ActiveFilterList {
public:
  // Appends the very object.
  void Add(FilterDataPtr line);
  // Appends a line made from one element of a filter-set file; throws the
  // reader's error (and appends nothing) when the line cannot be made.
  void Add(const nlohmann::ordered_json& object);
  void Clear() { filterDataList.clear(); }
  // The last index: the number of lines minus 1, -1 when empty.
  int64_t Count() const { return static_cast<int64_t>(filterDataList.size()) - 1; }
  int64_t Size() const { return static_cast<int64_t>(filterDataList.size()); }
  // An index outside the lines does nothing.
  void Delete(int64_t index);
  // One object per line, in order; an empty array for no lines.
  nlohmann::ordered_json Export() const;
  // The line at the index, or null.
  FilterDataPtr Get(int64_t index) const;
  const std::vector<FilterDataPtr>& GetAll() const { return filterDataList; }
  // Puts the given line at the index, or removes the line there when the
  // given one has no criterion switched on. True when a line was put there.
  bool Update(int64_t index, FilterDataPtr line);
  // Changes the line at the index in place to the values of `values` (its
  // object stays), or removes it when `values` has no criterion on.
  bool UpdateValues(int64_t index, const FilterData& values);

private:
  bool Valid(int64_t index) const { return index >= 0 && index <= Count(); }

  std::vector<FilterDataPtr> filterDataList;
};

} // namespace sorvane
