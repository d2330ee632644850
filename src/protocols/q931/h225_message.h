// One H.323 signalling message (RAS or H.225) of a VCS/Expressway diagnostic
// log. It answers the same getters as Q931Message so that lists, filters and
// diagrams treat both alike; its decode is the block text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/instance_census.h"
#include "core/interned_text.h"
#include "core/message.h"
#include "core/string_list.h"
#include "protocols/q931/call_reference.h"

namespace sorvane {

struct PickLists;

// The heading lines of a VCS H.225 block, each read from one line without
// its line end; keywords in any letter case. False when the line lacks the
// keyword (or the RAS name its closing " :").
// The RAS message name in "value RasMessage ::= <name> :", to the last " :".
bool ReadRasName(std::string_view line, std::string_view& name);
// The Q.931 message name after "Message Type: ", to the line's end.
bool ReadQ931TypeName(std::string_view line, std::string_view& name);
// The hex digits after "Call reference value: 0x", to the line's end.
bool ReadCallRefDigits(std::string_view line, std::string_view& digits);

class H225Message : public Message, public CountedInstance<H225Message> {
public:
  static constexpr std::string_view kCensusName = "H225Message";
  H225Message() { msgType = kMsgTypeH225; }
  // The entry's lines: the entry line (host and UTCTime), the "PDU:" line
  // (Sending/Received, RAS PDU/H.225 PDU), then the rendered PDU.
  explicit H225Message(std::string_view block);

  std::string Decode(bool) override { return std::string(messageText.view()); }
  std::string GetDirection() const override { return direction ? "In" : "Out"; }
  std::string GetProtocolText() const override { return protocol; }
  std::string GetMsgName() const override { return messageType; }
  void AddMsgNameToPickList(StringList& list) const override {
    if (!messageType.empty())
      list.Add(messageType);
  }
  void AddTypeValuesToPickLists(PickLists& pickLists) const override;

  std::string DecodeMessageType(int64_t) const { return messageType; }
  const std::string& GetMessageTypeText() const { return messageType.str(); }

  const std::optional<CallReference>& GetCallRef() const { return callRef; }
  // "0x" and hex digits, or "NONE".
  std::string GetCallRefText() const override;
  int64_t GetCallRefValueNoMSB() const { return callRef ? callRef->GetValueNoMSB() : 0; }
  // Cause, frame, conference id, size, discriminator and UUIE data answer as
  // Q931Message's getters do; nothing sets them here, so they hold no storage
  // and read empty or zero.
  int64_t GetCause() const { return 0; }
  const std::string& GetFrameString() const { return kNoText; }
  const std::string& GetH225ConferenceId() const { return kNoText; }
  bool GetHasCause() const { return false; }
  int64_t GetMessageSize() const { return 0; }
  int64_t GetPD() const { return 0; }
  const std::string& GetProtocol() const { return protocol.str(); }
  const std::string& GetUuieData() const { return kNoText; }

  // Frame hex as for Q931Message::SetCallRef; returns the length in octets.
  int64_t SetCallRef(std::string_view frameHex);
  void SetDirection(bool inbound) { direction = inbound; }
  // Display names ("Setup Ack") become the Q.931 names ("SETUP_ACK").
  void SetMessageType(std::string_view name);
  // "RAS" or "H225", else "Unknown".
  void SetProtocol(std::string_view text);
  // Moves the block the message was read from into the load's arena.
  void PlaceBlockIn(MessageArena& arena) { messageText.PlaceIn(arena); }

private:
  static SORVANE_EMPTY_TEXT_CONSTINIT const std::string kNoText;

  // The flag first: it fills the bytes after Message's.
  bool direction = false;
  std::optional<CallReference> callRef;
  MessageText messageText; // the block read, shown as the decode
  // Names and protocols repeat across messages: interned.
  InternedText messageType;
  InternedText protocol;
};

} // namespace sorvane
