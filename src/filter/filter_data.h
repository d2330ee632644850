// One filter line: thirteen switches, each turning on one criterion, and the
// values the criteria compare with. Lines are shared by reference: a list
// hands out the very object it stores.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/instance_census.h"

namespace sorvane {

class DebugLog;

class FilterData : public CountedInstance<FilterData> {
public:
  static constexpr std::string_view kCensusName = "FilterData";
  // Every switch off, every value empty.
  FilterData() { Clear(); }
  // A line from one element of a filter-set file. Throws
  // nlohmann::ordered_json::exception when a key is missing or a value has
  // the wrong type; nothing is half read then, as the caller drops the line.
  explicit FilterData(const nlohmann::ordered_json& object);

  // Resets eleven switches and their values; the correlation tag, the time
  // window and the call-reference text are left as they are.
  void Clear();
  // The 28 fields as one JSON object, in the file's key order.
  nlohmann::ordered_json Export() const;

  const std::string& GetCallRefText() const { return callRefText; }
  int64_t GetCallRefValue() const { return callRefValue; }
  // Sets both call-reference fields from a text: an optional "0x"/"0X"
  // prefix, then hex digits. "" gives 0. A text with other characters is
  // refused (false, nothing changed) while the call-reference criterion is on;
  // with it off the text is kept and its leading hex digits give the value.
  bool SetCallRefByText(std::string_view text);
  // The value and its text: "0x" and the hex digits padded to `size` octets.
  // A value too wide for `size` is reported to `log` and written unpadded.
  void SetCallRefByValue(int64_t value, int64_t size, DebugLog* log = nullptr);
  // The line's call reference without its flag bit (0x80 for a one-octet
  // text, 0x8000 otherwise), as a message's reference is compared.
  int64_t GetCallRefValueNoMSB() const;

  // True when no switch at all is on.
  bool HasNoCriterion() const;

  bool operator==(const FilterData&) const = default;

  bool filterByCallref = false;
  bool filterByCorrelationTag = false;
  bool filterByDirection = false;
  bool filterByIpAddress = false;
  bool filterByMessageType = false;
  bool filterByNodeId = false;
  bool filterByProtocol = false;
  bool filterBySipCallId = false;
  bool filterBySipFromTag = false;
  bool filterByTcpHandle = false;
  bool filterByTimestamp = false;
  bool filterBySipSessionId = false;
  bool useFilterText = false;
  int64_t callRefValue = 0;
  std::string callRefText;
  std::string ipAddress;
  std::string protocol;
  std::string direction;
  std::string messageType;
  std::string filterText;
  std::string tcpHandle;
  std::string sipCallId;
  std::string sipFromTag;
  std::string nodeId;
  std::string sipSessionId;
  int64_t timestampStart = 0;
  int64_t timestampEnd = 0;
  std::string correlationTag;
};

using FilterDataPtr = std::shared_ptr<FilterData>;

} // namespace sorvane
