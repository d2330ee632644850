/*
 * Copies a filter record's switches and values into a plain struct that no longer depends on the
 * record; for a null record, a default-constructed FilterData supplies the values.
 */
#include "views/auxiliary/filter_debug_view.h"

#include "filter/filter_data.h"

namespace sorvane {

FilterDebugFields ReadFilterDebugFields(const FilterData* record) {
  const FilterData fresh;
  const FilterData& r = record ? *record : fresh;
  FilterDebugFields out;
  out.callRefOn = r.filterByCallref;
  out.callRefText = r.GetCallRefText();
  out.ipAddressOn = r.filterByIpAddress;
  out.ipAddress = r.ipAddress;
  out.protocolOn = r.filterByProtocol;
  out.protocol = r.protocol;
  out.searchTextOn = r.useFilterText;
  out.searchText = r.filterText;
  return out;
}

} // namespace sorvane
