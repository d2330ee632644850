// The per-call record of the whole system.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "core/text.h"

namespace sorvane {

class CdrDataStruct {
public:
  virtual ~CdrDataStruct() = default;
};

using CdrPtr = std::shared_ptr<CdrDataStruct>;
// Per-call records keyed by Cisco GUID text.
using IosGuidList = std::unordered_map<std::string, CdrPtr, NoCaseHash, NoCaseEqual>;

} // namespace sorvane
