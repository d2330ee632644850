// Correlation maps of H.323 calls, held by App and cleared per load.
#pragma once

namespace sorvane {

class H245PidIpPortMap {
public:
  void Clear() {}
};

class H245IpPortH225MessageMap {
public:
  void Clear() {}
};

class H225ConferenceIdToCallRefMap {
public:
  void Clear() {}
};

} // namespace sorvane
