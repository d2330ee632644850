// One message of the MGCP PRI/BRI backhaul link: the six fields of its
// "BhHdr: " header and the name of its type. Nothing beyond the header is read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/instance_census.h"
#include "core/message.h"
#include "core/string_list.h"

namespace sorvane {

// The six fields of four hex digits, a blank before each but the first,
// after the first "BhHdr: " (letters in any case) they follow; false when
// no marker has them.
bool FindBackhaulHeader(std::string_view text, std::array<std::string_view, 6>& fields);

class MGCPBackhaulMessage : public Message, public CountedInstance<MGCPBackhaulMessage> {
public:
  static constexpr std::string_view kCensusName = "MGCPBackhaulMessage";
  // In an SDL trace `addressText` is the peer address itself; otherwise the
  // address stands in it between "<IP::" and ">".
  MGCPBackhaulMessage(std::string_view text, std::string_view addressText,
                      const TraceTimeContext& time);

  std::string Decode(bool withFileName) override;
  // The direction shows in lists and diagrams; GetDirectionText stays empty.
  std::string GetDirection() const override { return direction; }
  std::string GetProtocolText() const override { return "MGCP BH"; }
  std::string GetMsgName() const override { return std::string(GetMessageTypeString()); }
  void AddMsgNameToPickList(StringList& list) const override {
    if (!GetMessageTypeString().empty())
      list.Add(GetMessageTypeString());
  }
  std::string GetCallRefText() const override { return GetChannelID(); }

  // Decimal, zero-padded to four digits at least.
  std::string GetChannelID() const;
  std::string_view GetMessageTypeString() const;

  int64_t GetProtocolID() const { return ProtocolID; }
  int64_t GetMessageCategory() const { return MessageCategory; }
  int64_t GetMessageType() const { return MessageType; }
  int64_t GetVersion() const { return Version; }
  int64_t GetLength() const { return Length; }

private:
  int64_t ChannelID = 0;
  std::string direction;
  int64_t Length = 0;
  int64_t MessageCategory = 0;
  int64_t MessageType = 0;
  int64_t ProtocolID = 0;
  int64_t Version = 0;
};

} // namespace sorvane
