/*
 * Turns the header of one trace text into six numbers, a direction and an address, all in the
 * constructor, and formats them on request afterwards. FindBackhaulHeader checks the layout and
 * cuts out the hex groups, which the constructor converts. Category and type together then select
 * a name from one of two tables, and the report, the message name and the pick list share that
 * name.
 */
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"

#include <array>

#include "core/line_end.h"
#include "core/text.h"

namespace sorvane {

namespace {

struct TypeName {
  int64_t type;
  std::string_view name;
};

// Layer-2 primitives (category 0).
constexpr std::array<TypeName, 12> kLayer2Names = {{
    {6, "DL_ESTABLISH_REQ"},
    {7, "DL_ESTABLISH_RSP"},
    {8, "DL_ESTABLISH_IND"},
    {9, "DL_ESTABLISH_CFM"},
    {10, "DL_RELEASE_REQ"},
    {11, "DL_RELEASE_CFM"},
    {12, "DL_RELEASE_IND"},
    {13, "DL_RELEASE_RSP"},
    {16, "DL_DATA_REQ"},
    {17, "DL_DATA_IND"},
    {48, "DL_UNIT_DATA_REQ"},
    {49, "DL_UNIT_DATA_IND"},
}};

// Management messages (category 1).
constexpr std::array<TypeName, 6> kManagementNames = {{
    {0, "REGISTER"},
    {1, "RESET"},
    {2, "RESTART"},
    {3, "DNLD_SUCCESS"},
    {4, "DNLD_FAIL"},
    {5, "CNTL_DSCP"},
}};

template <size_t N>
std::string_view Lookup(const std::array<TypeName, N>& table, int64_t type,
                        std::string_view otherwise) {
  for (const TypeName& row : table)
    if (row.type == type)
      return row.name;
  return otherwise;
}

} // namespace

bool FindBackhaulHeader(std::string_view text, std::array<std::string_view, 6>& fields) {
  static constexpr std::string_view kMarker = "bhhdr: ";
  // Six fields of four digits, a blank between each two.
  static constexpr size_t kFieldsSize = 6 * 5 - 1;
  for (size_t at = FindNoCase(text, kMarker); at != npos; at = FindNoCase(text, kMarker, at + 1)) {
    const size_t first = at + kMarker.size();
    // The match ends inside the text, so this subtraction cannot wrap below zero.
    if (text.size() - first < kFieldsSize)
      return false; // later markers have less room still
    const std::string_view rest = text.substr(first, kFieldsSize);
    bool fits = true;
    // Offsets 4, 9, 14, 19 and 24 must be blanks and the others hex digits; what follows the 29
    // characters is not checked.
    for (size_t i = 0; i < kFieldsSize && fits; ++i)
      fits = i % 5 == 4 ? rest[i] == ' ' : IsHexDigit(rest[i]);
    if (!fits)
      continue;
    // Written only once the whole layout fits, so a false return leaves the caller's array
    // untouched. Group 3 starts at offset 15. The views point into the text and must not outlive
    // its storage.
    for (size_t g = 0; g < fields.size(); ++g)
      fields[g] = rest.substr(5 * g, 4);
    return true;
  }
  return false;
}

MGCPBackhaulMessage::MGCPBackhaulMessage(std::string_view text, std::string_view addressText,
                                         const TraceTimeContext& time) {
  msgType = kMsgTypeMGCPBackhaul;
  directionInText_ = false;
  SetTraceTimestamp(text, time);

  if (text.find("Receiving BhHdr") != npos)
    direction = "In";
  else if (text.find("Sending BhHdr") != npos)
    direction = "Out";

  std::array<std::string_view, 6> fields;
  // This first test is case-sensitive although the search after it is not: a text holding only
  // "bhhdr: " keeps all six numbers at 0.
  if (text.find("BhHdr: ") != npos && FindBackhaulHeader(text, fields)) {
    // Header order, not the order of the members: the fourth group is the channel, so "001f" there
    // gives ChannelID 31.
    int64_t* const values[] = {&ProtocolID, &MessageCategory, &MessageType,
                               &ChannelID,  &Version,         &Length};
    for (size_t g = 0; g < fields.size(); ++g)
      *values[g] = static_cast<int64_t>(LeadingHex(fields[g]));
  }

  if (time.sdl) {
    ipAddress.assign(addressText);
  } else if (const size_t tag = addressText.find("<IP::"); tag != npos) {
    const size_t close = addressText.find('>', tag + 5);
    if (close != npos)
      ipAddress.assign(addressText.substr(tag + 5, close - tag - 5));
  }
}

// 7 gives "0007", while 65535, the largest value of four hex digits, keeps its five. Decode prints
// the number without this padding.
std::string MGCPBackhaulMessage::GetChannelID() const {
  std::string digits = std::to_string(ChannelID);
  if (digits.size() < 4)
    digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

std::string_view MGCPBackhaulMessage::GetMessageTypeString() const {
  // A type number has a meaning only within its category. When no header was read both are 0,
  // which gives "Unknown L2L Msg"; a category above 1 gives the empty text, which
  // AddMsgNameToPickList leaves out.
  switch (MessageCategory) {
  case 0:
    return Lookup(kLayer2Names, MessageType, "Unknown L2L Msg");
  case 1:
    return Lookup(kManagementNames, MessageType, "Unknown Mgmt Msg");
  default:
    return {};
  }
}

std::string MGCPBackhaulMessage::Decode(bool withFileName) {
  const std::string_view eol = kLineEnd;
  // Every direction but "In", the empty one included, is worded as outbound.
  const bool in = direction == "In";
  std::string out;
  out.reserve(256);
  out.append(in ? "Inbound MGCP Backhaul " : "Outbound MGCP Backhaul ");
  out.append(GetMessageTypeString());
  out.append(in ? " message from " : " message to ").append(GetIPAddress());
  out.append(" at timestamp ").append(GetTimestamp()).append(eol).append(eol);
  out.append("Protocol ID = ").append(std::to_string(ProtocolID)).append(eol);
  out.append("Message Category = ").append(std::to_string(MessageCategory)).append(eol);
  out.append("Message Type = ").append(GetMessageTypeString()).append(eol);
  out.append("Channel ID = ").append(std::to_string(ChannelID)).append(eol);
  out.append("Version = ").append(std::to_string(Version)).append(eol);
  out.append("Message Length = ").append(std::to_string(Length)).append(eol);
  if (withFileName)
    out.append(eol).append("Source Filename: ").append(GetFileName());
  return out;
}

} // namespace sorvane
