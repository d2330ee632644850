// SIP Call-ID stores and the session store, held by App and cleared per load.
#pragma once

namespace sorvane {

class SipAnalysisIdToCallIdMap {
public:
  void Clear() {}
};

class SipCiscoGuidToCallIdMap {
public:
  void Clear() {}
};

class SipSessionMapData {
public:
  void Clear() {}
  void CorrelateSessionData() {}
};

} // namespace sorvane
