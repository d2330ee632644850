#include "filter/filter_data.h"

#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/debug_log.h"
#include "core/text.h"

namespace sorvane {

namespace {

using Json = nlohmann::ordered_json;

// The fields in the order of a line's JSON object.
template <class Line, class Visit> void ForEachField(Line& d, Visit&& visit) {
  visit("FilterByCallref", d.FilterByCallref);
  visit("FilterByCorrelationTag", d.FilterByCorrelationTag);
  visit("FilterByDirection", d.FilterByDirection);
  visit("FilterByIPAddress", d.FilterByIPAddress);
  visit("FilterByMessageType", d.FilterByMessageType);
  visit("FilterByNodeId", d.FilterByNodeId);
  visit("FilterByProtocol", d.FilterByProtocol);
  visit("FilterBySipCallId", d.FilterBySipCallId);
  visit("FilterBySipFromTag", d.FilterBySipFromTag);
  visit("FilterByTCPHandle", d.FilterByTCPHandle);
  visit("FilterByTimestamp", d.FilterByTimestamp);
  visit("FilterBySipSessionId", d.FilterBySipSessionId);
  visit("UseFilterText", d.UseFilterText);
  visit("CallRefValue", d.CallRefValue);
  visit("CallRefText", d.CallRefText);
  visit("IPAddress", d.IPAddress);
  visit("Protocol", d.Protocol);
  visit("Direction", d.Direction);
  visit("MessageType", d.MessageType);
  visit("FilterText", d.FilterText);
  visit("tcpHandle", d.tcpHandle);
  visit("SipCallId", d.SipCallId);
  visit("SipFromTag", d.SipFromTag);
  visit("NodeId", d.NodeId);
  visit("SipSessionId", d.SipSessionId);
  visit("TimestampStart", d.TimestampStart);
  visit("TimestampEnd", d.TimestampEnd);
  visit("correlationTag", d.correlationTag);
}

std::string_view WithoutHexPrefix(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  return text;
}

} // namespace

FilterData::FilterData(const Json& object) {
  Clear();
  ForEachField(*this, [&object](const char* key, auto& field) {
    using Field = std::remove_reference_t<decltype(field)>;
    const Json& value = object.at(key);
    if constexpr (std::is_same_v<Field, int64_t>) {
      // Only a whole number that fits: a fraction or an exponent form is not
      // one, and converting a huge one is undefined.
      const bool fits =
          value.is_number_integer() && (!value.is_number_unsigned() ||
                                        value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX));
      if (!fits)
        throw Json::type_error::create(
            302, std::string("\"") + key + "\" is not a whole number in the 64-bit range", &value);
      field = value.get<int64_t>();
    } else {
      field = value.get<Field>();
    }
  });
}

void FilterData::Clear() {
  FilterByCallref = FilterByIPAddress = FilterByProtocol = FilterByMessageType = false;
  FilterByDirection = FilterByTCPHandle = FilterBySipCallId = FilterBySipFromTag = false;
  FilterByNodeId = UseFilterText = FilterBySipSessionId = false;
  CallRefValue = 0;
  for (std::string* text : {&IPAddress, &Protocol, &Direction, &MessageType, &FilterText,
                            &tcpHandle, &SipCallId, &SipFromTag, &NodeId, &SipSessionId})
    text->clear();
}

Json FilterData::Export() const {
  Json object = Json::object();
  ForEachField(*this, [&object](const char* key, const auto& field) { object[key] = field; });
  return object;
}

bool FilterData::SetCallRefByText(std::string_view text) {
  const std::string_view digits = WithoutHexPrefix(text);
  bool allHex = true;
  for (char c : digits)
    allHex = allHex && IsHexDigit(c);
  if (!allHex && FilterByCallref)
    return false;
  CallRefText.assign(text);
  CallRefValue = static_cast<int64_t>(LeadingHex(digits));
  return true;
}

void FilterData::SetCallRefByValue(int64_t value, int64_t size, DebugLog* log) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  CallRefValue = value;
  std::string h;
  auto u = static_cast<uint64_t>(value);
  do {
    h.insert(h.begin(), kDigits[u & 0xF]);
    u >>= 4;
  } while (u);
  const int64_t pad = 2 * size - static_cast<int64_t>(h.size());
  if (pad > 3 || pad < 0)
    DebugMsgBox(log, "Alert! Invalid CallRef Size passed to CallRefString. value =" + h +
                         " padDigits = " + std::to_string(pad));
  CallRefText = "0x";
  if (pad >= 1 && pad <= 3)
    CallRefText.append(static_cast<size_t>(pad), '0');
  CallRefText += h;
}

int64_t FilterData::GetCallRefValueNoMSB() const {
  const size_t digits = WithoutHexPrefix(CallRefText).size();
  if (digits >= 1 && digits <= 2)
    return CallRefValue >= 0x80 && CallRefValue <= 0xFF ? CallRefValue - 0x80 : CallRefValue;
  return CallRefValue >= 0x8000 && CallRefValue <= 0xFFFF ? CallRefValue - 0x8000 : CallRefValue;
}

bool FilterData::HasNoCriterion() const {
  return !(FilterByCallref || FilterByCorrelationTag || FilterByDirection || FilterByIPAddress ||
           FilterByMessageType || FilterByNodeId || FilterByProtocol || FilterBySipCallId ||
           FilterBySipFromTag || FilterByTCPHandle || FilterByTimestamp || FilterBySipSessionId ||
           UseFilterText);
}

} // namespace sorvane
