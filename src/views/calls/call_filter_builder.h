// The filter lines that narrow the main list to one call: for each side of
// the call (origination, then destination) the identifiers under which its
// protocol's messages were filed in the load (SIP Call-IDs, the H.225 call
// reference, the Q.931 call reference), the side's device address and the
// call's time window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cdr/cdr_data_struct.h"
#include "filter/filter_data.h"

namespace sorvane {

class SipAnalysisIdToCallIdMap;
class H225ConferenceIdToCallRefMap;
class StringList;

// Where the lines' identifiers are looked up; any may be missing.
struct CallFilterStores {
  const SipAnalysisIdToCallIdMap* sipAnalysisIdToCallId = nullptr;
  const H225ConferenceIdToCallRefMap* h225ConfIdToCallRefMap = nullptr;
  // The Call-IDs the load's messages carry.
  const StringList* callIds = nullptr;
};

// The Q.931 call reference in a CDR protocol call reference "ref-x-y": the
// first of exactly three "-" pieces; "" otherwise.
std::string GetQ931CallRefFromCdrCallRef(std::string_view cdrCallRef);

// Milliseconds a side's window is widened by.
inline constexpr int64_t kCallFilterSlackMsec = 2000;

// The lines for the call, origination side first. A side that yields no
// address, call reference or Call-ID gives no line.
std::vector<FilterData> GenerateFilterForCall(const CdrDataStruct& call,
                                              const CallFilterStores& stores);

} // namespace sorvane
