// SIP Call-ID stores and the session store, filled by a load and replaced with it.
#pragma once

#include <string_view>

#include "protocols/sip/call_id_list_map.h"
#include "protocols/sip/sip_session_map_data.h"

namespace sorvane {

// Analysis id (from the Cisco-Guid header) to Call-IDs.
class SipAnalysisIdToCallIdMap : public CallIdListMap {
public:
  void AssignCallIdToAnalysisId(std::string_view key, std::string_view callId) {
    Assign(key, callId);
  }
  const UniqueTextList& GetCallIdGivenAnalysisId(std::string_view key) const { return Get(key); }
};

// Cisco-Guid header value to Call-IDs.
class SipCiscoGuidToCallIdMap : public CallIdListMap {
public:
  void AssignCallIdToCiscoGuid(std::string_view key, std::string_view callId) {
    Assign(key, callId);
  }
  const UniqueTextList& GetCallIdGivenCiscoGuid(std::string_view key) const { return Get(key); }
};

// The three stores every SIP message a load keeps registers its identifiers in.
struct SipStores {
  SipAnalysisIdToCallIdMap sipAnalysisIdToCallId;
  SipCiscoGuidToCallIdMap sipCiscoGuidToCallId;
  SipSessionMapData sipSessionData;
};

} // namespace sorvane
