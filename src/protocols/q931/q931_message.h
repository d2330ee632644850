// One Q.931 call-control message (ISDN or H.225 call signalling), built from
// the hex frame of a Unified CM trace line or from one IOS Q.931 debug line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/instance_census.h"
#include "core/interned_text.h"
#include "core/message.h"
#include "core/message_arena.h"
#include "core/message_text.h"
#include "protocols/q931/call_reference.h"
#include "protocols/q931/ie_list.h"

namespace sorvane {

class DebugLog;
class QsigDecoder;
struct PickLists;
class StringList;

// A Q.931 frame of a Unified CM SDI or SDL trace line.
struct Q931TraceFrame {
  // The line: the frame as hex octets after its first "=".
  std::string_view text{};
  bool inbound = false;
  std::string_view protocol{};
  std::string_view address{};
  TraceTimeContext time{};
  // Answers the Facility decode; may be null.
  QsigDecoder* qsig = nullptr;
  // Where faults in the frame are reported; may be null.
  DebugLog* log = nullptr;
};

// The parts of an IOS Q.931 debug line:
// " ISDN <address> Q931: TX|RX -> | <- <type> pd = <digit>  callref = 0x<ref>".
// Keywords match in any letter case; the match lies within one line of the
// text; address and type run as far as the rest still fits.
struct IosQ931Fields {
  std::string_view address{};
  std::string_view direction{}; // "TX" or "RX"
  std::string_view arrow{};     // "->" or "<-"
  std::string_view type{};
  std::string_view pd{};      // one digit
  std::string_view callRef{}; // to the line's end
};
// False when no line of `text` has that shape.
bool FindIosQ931Fields(std::string_view text, IosQ931Fields* out);
// The second octet's two characters after the first "Cause i = 0x" followed
// by four characters of its line and " - "; false when there is none.
bool FindIosCauseOctet(std::string_view text, std::string_view* octet);

class Q931Message : public Message, public CountedInstance<Q931Message> {
public:
  static constexpr std::string_view kCensusName = "Q931Message";
  // An empty message (type code 1), used only to name message types.
  Q931Message();
  // A message from a Unified CM SDI or SDL trace.
  explicit Q931Message(const Q931TraceFrame& frame);
  // A message from one IOS Q.931 debug line (or block), which it keeps as
  // its text; `unused` is not read.
  Q931Message(std::string iosLine, std::string_view unused);
  // Moves the IOS line, the message's decode text, into `arena`; the reader
  // calls it once the message is made there.
  void PlaceIosLineIn(MessageArena& arena) { iosLine_.PlaceIn(arena); }

  std::string Decode(bool withSourceFile) override;
  std::string GetDirection() const override { return direction ? "In" : "Out"; }
  std::string GetProtocolText() const override { return protocol; }
  std::string GetMsgName() const override { return GetMessageTypeText(); }
  void AddTypeValuesToPickLists(PickLists& pickLists) const override;
  // The name's text from its table, as GetMsgName gives it.
  void AddMsgNameToPickList(StringList& list) const override;

  // The frame's hex digits: the text after its first "=", up to "|<CLID::",
  // without blanks.
  static std::string CreateFrameString(std::string_view text);
  // "Entire Message: " and the frame as a labelled hex dump.
  static std::string FormatEntireMessage(std::string_view frameHex);

  // Message-type names.
  static std::string_view MessageTypeName(int64_t pd, int64_t type);
  static std::string GetMessageTypeText(int64_t pd, int64_t type);
  static std::string DecodeMessageType(int64_t type);
  static std::string DecodeMaintMessageType(int64_t type);
  static int64_t DecodeMessageTextToType(std::string_view name);
  std::string GetMessageTypeText() const {
    return GetMessageTypeText(protocolDiscriminator, messageType);
  }

  // Attaches H.225 user information; the first conference id found is kept.
  void AddUuieData(std::string_view text);

  int64_t SetCallRef(std::string_view frameHex);
  void SetMessageType(std::string_view frameHex, int64_t callRefLength);
  void SetMessageType(std::string_view name);
  void SetProtocol(std::string_view text);
  void SetDirection(bool inbound) { direction = inbound; }

  std::optional<CallReference> GetCallRef() const {
    return hasCallRef_ ? std::optional(CallReference(callRefValue_, callRefLength_)) : std::nullopt;
  }
  // "0x" and hex digits, or "NONE".
  std::string GetCallRefText() const override;
  int64_t GetCallRefValueNoMSB() const;
  int64_t GetCause() const { return causeCode; }
  bool GetHasCause() const { return hasCause; }
  const std::string& GetFrameString() const;
  const std::string& GetH225ConferenceId() const;
  // Absent (nullptr) for a message built from an IOS line.
  const IEList* GetIEList() const {
    return frame_ && frame_->messageIEList ? &*frame_->messageIEList : nullptr;
  }
  int64_t GetMessageSize() const { return frame_ ? frame_->messageSize : 0; }
  int64_t GetMessageType() const { return messageType; }
  int64_t GetPD() const { return protocolDiscriminator; }
  const std::string& GetProtocol() const { return protocol; }
  const std::string& GetUuieData() const;

private:
  // What a frame message holds besides the fields every message has; an IOS
  // line's message has none of it (H.225 data aside, made when attached).
  struct FrameParts {
    QsigDecoder* qsig = nullptr;
    DebugLog* log = nullptr;
    std::string frameString;
    std::string h225ConferenceId;
    std::optional<IEList> messageIEList;
    std::string uuieData;
    int64_t messageSize = 0;
  };
  FrameParts& Frame();
  DebugLog* Log() const { return frame_ ? frame_->log : nullptr; }

  // Octet values first: they fill the bytes after the base's flags.
  uint8_t causeCode = 0;
  uint8_t messageType = 0;
  uint8_t protocolDiscriminator = 0;
  bool direction = false;
  bool hasCause = false;
  bool fromIosLine_ = false;
  // The call reference, when there is one: its length is one octet's value.
  bool hasCallRef_ = false;
  uint8_t callRefLength_ = 0;
  int64_t callRefValue_ = 0;
  std::unique_ptr<FrameParts> frame_;
  // An IOS line's message: the line, its decode text without the closing LF.
  MessageText iosLine_;
  InternedText protocol; // interned
};

} // namespace sorvane
