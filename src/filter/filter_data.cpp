/*
 * Reads, writes and edits one filter line. ForEachField pairs each JSON key with its member, and
 * both the reading constructor and Export walk it, so the two keep the same keys and order. The
 * call reference is held twice, as a number and as text; the two setters write both, and the
 * text's length later decides which flag bit is dropped.
 */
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
  // A field added here becomes required on reading, so filter sets written without it will no
  // longer load.
  visit("FilterByCallref", d.filterByCallref);
  visit("FilterByCorrelationTag", d.filterByCorrelationTag);
  visit("FilterByDirection", d.filterByDirection);
  visit("FilterByIPAddress", d.filterByIpAddress);
  visit("FilterByMessageType", d.filterByMessageType);
  visit("FilterByNodeId", d.filterByNodeId);
  visit("FilterByProtocol", d.filterByProtocol);
  visit("FilterBySipCallId", d.filterBySipCallId);
  visit("FilterBySipFromTag", d.filterBySipFromTag);
  visit("FilterByTCPHandle", d.filterByTcpHandle);
  visit("FilterByTimestamp", d.filterByTimestamp);
  visit("FilterBySipSessionId", d.filterBySipSessionId);
  visit("UseFilterText", d.useFilterText);
  visit("CallRefValue", d.callRefValue);
  visit("CallRefText", d.callRefText);
  visit("IPAddress", d.ipAddress);
  visit("Protocol", d.protocol);
  visit("Direction", d.direction);
  visit("MessageType", d.messageType);
  visit("FilterText", d.filterText);
  visit("tcpHandle", d.tcpHandle);
  visit("SipCallId", d.sipCallId);
  visit("SipFromTag", d.sipFromTag);
  visit("NodeId", d.nodeId);
  visit("SipSessionId", d.sipSessionId);
  visit("TimestampStart", d.timestampStart);
  visit("TimestampEnd", d.timestampEnd);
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
    // at() throws on a missing key, where operator[] could not report it on this const object.
    const Json& value = object.at(key);
    if constexpr (std::is_same_v<Field, int64_t>) {
      // Only a whole number that fits: a fraction or an exponent form is not
      // one, and converting a huge one is undefined.
      const bool fits =
          value.is_number_integer() && (!value.is_number_unsigned() ||
                                        value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX));
      // The library may hold an integer as unsigned, so the upper limit is compared as uint64_t:
      // 9223372036854775808 is refused, while a negative number is held as signed and passes.
      if (!fits)
        throw Json::type_error::create(
            302, std::string("\"") + key + "\" is not a whole number in the 64-bit range", &value);
      field = value.get<int64_t>();
    } else {
      field = value.get<Field>();
    }
  });
}

// In a new object the fields left out here are already off or empty from their member
// initialisers. In a reused one they survive, so HasNoCriterion can still be false after this
// call.
void FilterData::Clear() {
  filterByCallref = filterByIpAddress = filterByProtocol = filterByMessageType = false;
  filterByDirection = filterByTcpHandle = filterBySipCallId = filterBySipFromTag = false;
  filterByNodeId = useFilterText = filterBySipSessionId = false;
  callRefValue = 0;
  for (std::string* text : {&ipAddress, &protocol, &direction, &messageType, &filterText,
                            &tcpHandle, &sipCallId, &sipFromTag, &nodeId, &sipSessionId})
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
  // Empty digits count as all hex, so "" and "0x" are accepted even with the criterion on.
  if (!allHex && filterByCallref)
    return false;
  // The text is kept with its prefix; GetCallRefValueNoMSB strips it again before counting digits.
  callRefText.assign(text);
  callRefValue = static_cast<int64_t>(LeadingHex(digits));
  return true;
}

void FilterData::SetCallRefByValue(int64_t value, int64_t size, DebugLog* log) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  callRefValue = value;
  std::string h;
  // Unsigned, so the shift brings in zeros and the loop ends for negative values too; -1 gives
  // sixteen F digits.
  auto u = static_cast<uint64_t>(value);
  // Runs at least once, so that 0 is written as "0".
  do {
    h.insert(h.begin(), kDigits[u & 0xF]);
    u >>= 4;
  } while (u);
  // An octet takes two digits: value 5 with size 2 has pad 3 and gives "0x0005".
  const int64_t pad = 2 * size - static_cast<int64_t>(h.size());
  // Too much padding is reported as well as too little: value 5 with size 4 has pad 7 and is
  // written as "0x5".
  if (pad > 3 || pad < 0)
    DebugMsgBox(log, "Alert! Invalid CallRef Size passed to CallRefString. value =" + h +
                         " padDigits = " + std::to_string(pad));
  callRefText = "0x";
  if (pad >= 1 && pad <= 3)
    callRefText.append(static_cast<size_t>(pad), '0');
  callRefText += h;
}

int64_t FilterData::GetCallRefValueNoMSB() const {
  // The width comes from the text, not the value: 0x85 written as "85" gives 5, but written as
  // "0x0085" it stays 0x85. An empty text is treated as the wider form.
  const size_t digits = WithoutHexPrefix(callRefText).size();
  if (digits >= 1 && digits <= 2)
    return callRefValue >= 0x80 && callRefValue <= 0xFF ? callRefValue - 0x80 : callRefValue;
  // 0x8005 gives 5; a value above 0xFFFF is returned unchanged.
  return callRefValue >= 0x8000 && callRefValue <= 0xFFFF ? callRefValue - 0x8000 : callRefValue;
}

// Looks at the switches alone, so one that is on with an empty value still counts. A new switch
// must be added here, or ActiveFilterList will remove lines that use only that switch when they
// are updated.
bool FilterData::HasNoCriterion() const {
  return !(filterByCallref || filterByCorrelationTag || filterByDirection || filterByIpAddress ||
           filterByMessageType || filterByNodeId || filterByProtocol || filterBySipCallId ||
           filterBySipFromTag || filterByTcpHandle || filterByTimestamp || filterBySipSessionId ||
           useFilterText);
}

} // namespace sorvane
