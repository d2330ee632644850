/*
 * Fills the record of one ASN.1 dump from its text. Type, text and time are set for every dump,
 * the message name and the non-standard flag only for an H323-UserInformation one. No call
 * reference is read here, so GetCallRefText answers "unknown" until SetCallRef supplies one.
 */
#include "protocols/q931/h225_asn_message.h"

#include "core/text.h"

namespace sorvane {

H225ASNMessage::H225ASNMessage(std::string_view dump, std::string_view timeText,
                               std::string_view typeName, const TraceTimeContext& time) {
  static constexpr std::string_view kBody = "h323-message-body";
  msgType = kMsgTypeH225ASN;
  msgText.assign(dump);
  SetTraceTimestamp(timeText, time);
  ipAddress = "notfound";
  messageType.assign(typeName);
  if (!EqualsNoCase(typeName, "H323-UserInformation"))
    return;
  const size_t body = FindNoCase(dump, kBody);
  if (body != npos) {
    // The word after the marker and its blank; the rest of the dump when no
    // blank follows.
    const size_t start = body + kBody.size() + 1;
    // "h323-message-body setup : {" gives "setup"; a marker that ends the dump leaves the name
    // empty.
    if (start < dump.size()) {
      const size_t end = dump.find(' ', start);
      messageName.assign(dump.substr(start, end == npos ? npos : end - start));
    }
  }
  if (FindNoCase(dump, "nonStandardIdentifier h221NonStandard") != npos)
    containsNonStandard = true;
}

std::string H225ASNMessage::GetCallRefText() const {
  return CallRef ? CallRef->CallRefString() : std::string("unknown");
}

} // namespace sorvane
