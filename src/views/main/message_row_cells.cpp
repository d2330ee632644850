#include "views/main/message_row_cells.h"

#include "core/debug_log.h"
#include "protocols/message_cast.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"

namespace sorvane {

namespace {

// Cause 16, normal call clearing, with the extension bit.
constexpr int64_t kNormalCallClearing = 0x90;

// The address column: an SCCP connection whose address was never learnt
// reads "not found" (the message itself keeps its empty address).
std::string RemoteDevice(const Message& m) {
  if (m.GetMsgType() == kMsgTypeSCCP && m.GetIPAddress().empty()) {
    const auto* sccp = MessageCast<SkinnyMessage>(m);
    if (sccp && !sccp->IsKeepalive())
      return "not found";
  }
  return m.GetIPAddress();
}

// Classes the list shows in full; the others show their timestamp only.
bool HasCells(const Message& m) {
  const int64_t type = m.GetMsgType();
  return type >= kMsgTypeQ931 && type <= kMsgTypeH225 && type != kMsgTypeH225ASN;
}

std::string TypeCell(const Message& m, int column) {
  if (!HasCells(m)) {
    DebugMsgBox(nullptr, "Unexpected message type in FillListBox");
    return {};
  }
  switch (column) {
  case 3:
    return m.GetDirection();
  case 4:
    return m.GetProtocolText();
  case 5:
    return m.GetMsgName();
  case 6:
    return m.GetHandleText();
  case 7:
    return m.GetCallRefText();
  default:
    return {};
  }
}

} // namespace

std::span<const std::string_view> MessageRowCells::UsualTexts(int column) {
  switch (column) {
  case 3:
    return kUsualDirections;
  case 4:
    return kUsualProtocols;
  default:
    return {};
  }
}

std::string MessageRowCells::CellText(const Message& msg, int column) {
  switch (column) {
  case 0:
    return msg.GetTimestamp();
  case 1:
  case 2:
    if (!HasCells(msg))
      return {};
    return column == 1 ? msg.GetNodeId() : RemoteDevice(msg);
  case 3:
  case 4:
  case 5:
  case 6:
  case 7:
    return TypeCell(msg, column);
  default:
    return {};
  }
}

bool MessageRowCells::IsAbnormalCause(const Message& msg) {
  const Q931Message* q = MessageCast<Q931Message>(msg);
  return q && q->GetHasCause() && q->GetCause() != kNormalCallClearing;
}

} // namespace sorvane
