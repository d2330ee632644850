// One H.245 message: a Unified CM "H245ASN - TtPid=(" trace line, or an
// H.245 entry of a VCS/Expressway diagnostic log. Its decode is its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/instance_census.h"
#include "core/message.h"
#include "core/string_list.h"
#include "protocols/q931/call_reference.h"

namespace sorvane {

class H245Message : public Message, public CountedInstance<H245Message> {
public:
  static constexpr std::string_view kCensusName = "H245Message";
  // A Unified CM SDI or SDL line. `timeText` is the SDL line, or for SDI the
  // line to take the time from when `text` yields none.
  H245Message(std::string_view text, std::string_view timeText, const TraceTimeContext& time);
  // A VCS/Expressway H.245 entry: the entry line (with the host and
  // UTCTime), the "PDU:" line saying "Sending" or "Received", then the PDU.
  explicit H245Message(std::string_view vcsEntry);

  std::string Decode(bool) override { return std::string(msgText.view()); }
  std::string GetDirection() const override { return direction; }
  std::string GetProtocolText() const override { return "H245"; }
  std::string GetMsgName() const override { return messageName; }
  void AddMsgNameToPickList(StringList& list) const override {
    if (!messageName.empty())
      list.Add(messageName);
  }
  std::string GetHandleText() const override { return pid; }

  const std::optional<CallReference>& GetCallRef() const { return CallRef; }
  // "unknown" until the main window gives the message its call reference.
  std::string GetCallRefText() const override;
  int64_t GetCallRefValueNoMSB() const { return CallRef ? CallRef->GetValueNoMSB() : 0; }
  const std::string& GetMessageName() const { return messageName; }
  // The process id with its parentheses, e.g. "(38478)".
  const std::string& GetPid() const { return pid; }
  std::string GetPortNumber() const { return {}; }
  void SetCallRef(std::optional<CallReference> ref) { CallRef = std::move(ref); }

private:
  // The name between the first " : " after `from` (or after "::= r" when
  // present) and the next " :".
  void ReadMessageName(size_t from);

  std::optional<CallReference> CallRef;
  std::string direction;
  std::string messageName;
  std::string pid;
};

} // namespace sorvane
