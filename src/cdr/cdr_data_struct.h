// The per-call record of the whole system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"
#include "core/trace_time_context.h"

namespace sorvane {

class DebugLog;

class CdrDataStruct {
public:
  CdrDataStruct() = default;
  // A record from a Unified CM trace line that carries "CDR data ": the
  // trace time of the line (SDI: its leading date and time; SDL: the line's
  // second "|" field on the context's date) and the CDR text. Only the
  // context's date and SDL flag are read; the version is not used.
  // A time stamp of the wrong shape is reported to `log` when one is given.
  CdrDataStruct(std::string_view line, const TraceTimeContext& time, std::string_view version,
                DebugLog* log = nullptr);
  virtual ~CdrDataStruct() = default;

  // Finds the CDR text of a trace line and takes the line's trace time.
  void ProcessCdrData(std::string_view line, const TraceTimeContext& time);
  // Trace time of an SDI line, from the date and time at its start.
  virtual void SetTimestamp(std::string_view line);
  // Trace time of an SDL line: its second "|" field on the given MM/DD/YYYY date.
  virtual void SetSdlTimestamp(std::string_view line, std::string_view date);

  const std::string& GetTimestamp() const { return timeStamp; }
  int64_t GetEpochTimestamp() const { return epochMsecTimestamp; }
  const std::string& GetRawString() const { return rawString; }

  // The call fields that readers of SIP logs fill for the call list.
  std::string callingPartyNumber;
  std::string originalCalledPartyNumber;
  std::string finalCalledPartyNumber;
  int64_t dateTimeOriginationMsec = 0; // since 1904-01-01 00:00, trace time
  std::string dateTimeOrigination;     // whole seconds since 1904, as text
  std::string dateTimeOriginationFormatted;
  std::string IncomingProtocolID; // "1": SIP
  std::string IncomingProtocolCallRef;
  std::string OutgoingProtocolID;
  std::string OutgoingProtocolCallRef;

protected:
  DebugLog* log_ = nullptr;
  std::string rawString;
  std::string timeStamp;
  int64_t epochMsecTimestamp = 0;
};

using CdrPtr = std::shared_ptr<CdrDataStruct>;
// Per-call records keyed by Cisco GUID text.
using IosGuidList = std::unordered_map<std::string, CdrPtr, NoCaseHash, NoCaseEqual>;

} // namespace sorvane
