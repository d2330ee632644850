/*
 * Keeps the filter lines in a vector of shared pointers where a line's index is its place, so
 * removing one moves the later lines down. Indexes are checked before use, and null is not stored,
 * so Export can dereference each line unchecked.
 */
#include "filter/active_filter_list.h"

#include <nlohmann/json.hpp>

namespace sorvane {

void ActiveFilterList::Add(FilterDataPtr line) {
  if (line)
    filterDataList.push_back(std::move(line));
}

void ActiveFilterList::Add(const nlohmann::ordered_json& object) {
  filterDataList.push_back(std::make_shared<FilterData>(object));
}

void ActiveFilterList::Delete(int64_t index) {
  if (Valid(index))
    filterDataList.erase(filterDataList.begin() + index);
}

nlohmann::ordered_json ActiveFilterList::Export() const {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const FilterDataPtr& line : filterDataList)
    array.push_back(line->Export());
  return array;
}

FilterDataPtr ActiveFilterList::Get(int64_t index) const {
  return Valid(index) ? filterDataList[static_cast<size_t>(index)] : nullptr;
}

bool ActiveFilterList::Update(int64_t index, FilterDataPtr line) {
  if (!Valid(index))
    return false;
  // A null line removes the stored one too, so false can mean either a bad index or a removal;
  // compare Size() before and after to tell them apart.
  if (!line || line->HasNoCriterion()) {
    Delete(index);
    return false;
  }
  filterDataList[static_cast<size_t>(index)] = std::move(line);
  return true;
}

bool ActiveFilterList::UpdateValues(int64_t index, const FilterData& values) {
  if (!Valid(index))
    return false;
  if (values.HasNoCriterion()) {
    Delete(index);
    return false;
  }
  *filterDataList[static_cast<size_t>(index)] = values;
  return true;
}

} // namespace sorvane
