// IOS correlation stores, held by App.
#pragma once

namespace sorvane {

class IosCorrelationIdToSipCallIdMap {
public:
  void Clear() {}
};

class IosTempCdrData {
public:
  void Clear() {}
};

} // namespace sorvane
