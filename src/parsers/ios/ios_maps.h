// IOS correlation stores, part of a load's parse state.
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
