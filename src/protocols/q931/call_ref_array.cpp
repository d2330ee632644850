/*
 * Marks, clears and queries call references as bits of callrefs_, passing each value through one
 * shared range check that reports a bad one to the log.
 */
#include "protocols/q931/call_ref_array.h"

#include <string>

#include "core/debug_log.h"

namespace sorvane {

namespace {

bool InRange(DebugLog* log, int64_t value, const char* operation) {
  if (value >= 0 && value <= 0x7FFF)
    return true;
  std::string report = "Invalid Cal Ref passed to ";
  report.append(operation).append(" in CallRefArray Class. data = ").append(std::to_string(value));
  DebugMsgBox(log, report);
  return false;
}

} // namespace

void CallRefArray::SetCallRef(int64_t value) {
  if (InRange(log_, value, "SetCallRef"))
    callrefs_.set(static_cast<size_t>(value));
}

void CallRefArray::ClearCallRef(int64_t value) {
  if (InRange(log_, value, "ClearCallRef"))
    callrefs_.reset(static_cast<size_t>(value));
}

bool CallRefArray::GetCallRef(int64_t value) const {
  // An out-of-range value is reported and reads as not set; the short circuit keeps it from the
  // bit test.
  return InRange(log_, value, "GetCallRef") && callrefs_.test(static_cast<size_t>(value));
}

} // namespace sorvane
