#include "views/main/message_row_cells.h"

#include "app/app.h"
#include "protocols/message_cast.h"
#include "protocols/q931/h225_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sccp_mgcp/mgcp_backhaul_message.h"
#include "protocols/sccp_mgcp/mgcp_message.h"
#include "protocols/sccp_mgcp/skinny_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

// Cause 16, normal call clearing, with the extension bit.
constexpr int64_t kNormalCallClearing = 0x90;

template <typename T> const T* As(const Message& m) {
  return MessageCast<T>(m);
}

// The address column: an SCCP connection whose address was never learnt
// reads "not found" (the message itself keeps its empty address).
std::string RemoteDevice(const Message& m) {
  if (m.getMsgType() == kMsgTypeSCCP && m.GetIPAddress().empty()) {
    const auto* sccp = As<SkinnyMessage>(m);
    if (sccp && !sccp->IsKeepalive())
      return "not found";
  }
  return m.GetIPAddress();
}

std::string TypeCell(const Message& m, int column) {
  switch (m.getMsgType()) {
  case kMsgTypeQ931:
    if (const auto* q = As<Q931Message>(m)) {
      switch (column) {
      case 3:
        return q->GetDirectionText();
      case 4:
        return q->GetProtocol();
      case 5:
        return q->GetMsgName();
      case 7:
        return q->GetCallRefText();
      default:
        return {};
      }
    }
    break;
  case kMsgTypeH225:
    if (const auto* h = As<H225Message>(m)) {
      switch (column) {
      case 3:
        return h->GetDirectionText();
      case 4:
        return h->GetProtocol();
      case 5:
        return h->GetMsgName();
      case 7:
        return h->GetCallRefText();
      default:
        return {};
      }
    }
    break;
  case kMsgTypeSCCP:
    if (const auto* s = As<SkinnyMessage>(m)) {
      switch (column) {
      case 3:
        return s->getDirection();
      case 4:
        return "SCCP";
      case 5:
        return s->GetMsgName();
      case 6:
        return s->GetTcpHandle();
      case 7:
        return s->GetCallReference();
      default:
        return {};
      }
    }
    break;
  case kMsgTypeMGCPBackhaul:
    if (const auto* b = As<MGCPBackhaulMessage>(m)) {
      switch (column) {
      case 3:
        return b->GetDirection();
      case 4:
        return "MGCP BH";
      case 5:
        return b->GetMsgName();
      case 7:
        return b->GetChannelID();
      default:
        return {};
      }
    }
    break;
  case kMsgTypeMGCP:
    if (const auto* g = As<MGCPMessage>(m)) {
      switch (column) {
      case 3:
        return g->GetDirection();
      case 4:
        return "MGCP";
      case 5:
        return g->GetMsgName();
      default:
        return {};
      }
    }
    break;
  case kMsgTypeSIP:
    if (const auto* s = As<SIPMessage>(m)) {
      switch (column) {
      case 3:
        return s->GetDirectionText();
      case 4:
        return "SIP";
      case 5:
        return s->GetMsgName();
      case 6:
        return s->GetDeviceTag();
      case 7:
        return s->GetCallId();
      default:
        return {};
      }
    }
    break;
  case kMsgTypeH245:
    if (const auto* h = As<H245Message>(m)) {
      switch (column) {
      case 3:
        return h->GetDirectionText();
      case 4:
        return "H245";
      case 5:
        return h->GetMsgName();
      case 6:
        return h->GetPid();
      case 7:
        return h->GetCallRefText();
      default:
        return {};
      }
    }
    break;
  default:
    break;
  }
  DebugMsgBox(nullptr, "Unexpected message type in FillListBox");
  return {};
}

} // namespace

std::string MessageRowCells::CellText(const Message& msg, int column) {
  switch (column) {
  case 0:
    return msg.GetTimestamp();
  case 1:
  case 2: {
    // A message class without cells shows its timestamp only.
    const int64_t type = msg.getMsgType();
    if (type < kMsgTypeQ931 || type > kMsgTypeH225 || type == kMsgTypeH225ASN)
      return {};
    return column == 1 ? msg.GetNodeId() : RemoteDevice(msg);
  }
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
