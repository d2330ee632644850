#include "views/auxiliary/filter_debug_view.h"

#include "filter/filter_data.h"

namespace sorvane {

FilterDebugFields ReadFilterDebugFields(const FilterData* record) {
  const FilterData fresh;
  const FilterData& r = record ? *record : fresh;
  FilterDebugFields out;
  out.callRefOn = r.FilterByCallref;
  out.callRefText = r.GetCallRefText();
  out.ipAddressOn = r.FilterByIPAddress;
  out.ipAddress = r.IPAddress;
  out.protocolOn = r.FilterByProtocol;
  out.protocol = r.Protocol;
  out.searchTextOn = r.UseFilterText;
  out.searchText = r.FilterText;
  return out;
}

} // namespace sorvane
