/*
 * Walks the shown messages in list order and makes a ladder row of each one it can draw. Build
 * drops repeats by hash and passes the rest to MakeRow, which chooses the label and references by
 * message type and then fills in the end points, time and source position. Both end points get
 * their columns before the arrow is added.
 */
#include "views/callflow/diagram_builder.h"

#include <unordered_set>

#include "core/debug_log.h"
#include "core/message_list.h"
#include "core/text.h"
#include "protocols/q931/h225_message.h"
#include "protocols/q931/h245_message.h"
#include "protocols/q931/q931_message.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

// The header is searched as plain text, so it is listed with and without the blank after the
// colon.
constexpr std::string_view kSdpTypes[] = {"Content-Type: application/sdp",
                                          "Content-Type:application/sdp"};
constexpr struct {
  std::string_view attribute;
  std::string_view piece;
} kMediaDirections[] = {
    {"a=sendrecv", " (sendrecv) "},
    {"a=sendonly", " (sendonly) "},
    {"a=recvonly", " (recvonly) "},
    {"a=inactive", " (inactive) "},
};

// Call-reference rows: Q.931 and both H.225 styles.
template <class M> void CallRefRow(const M& m, MscMessage& row) {
  // Both references get the same number here; only the SIP case of MakeRow can make them differ.
  row.msgText = m.GetMsgName() + " - " + m.GetCallRefText();
  row.protocolReference = std::to_string(m.GetCallRefValueNoMSB());
  row.secondaryProtocolReference = row.protocolReference;
}

} // namespace

// "DAY 10:15:02.123 ZONE" gives "10:15:02.123". With no second blank the rest of the text is
// taken, and two blanks in a row give empty text.
std::string DiagramBuilder::TimeText(std::string_view timestamp) {
  const size_t blank = timestamp.find(' ');
  if (blank == std::string_view::npos)
    return std::string(timestamp);
  const std::string_view rest = timestamp.substr(blank + 1);
  return std::string(rest.substr(0, rest.find(' ')));
}

// An INVITE with a To tag, an SDP body holding a=sendonly and the CSeq text "102 INVITE" becomes
// "Re-INVITE w/ SDP (sendonly)  (102 INVITE)". The direction pieces bring their own blanks, hence
// the two before the last part.
std::string DiagramBuilder::SipLabel(std::string_view name, std::string_view toTag,
                                     std::string_view decode, std::string_view cseq) {
  std::string label(name);
  if (EqualsNoCase(name, "INVITE") && !toTag.empty())
    label = "Re-INVITE";
  if (ContainsNoCase(decode, kSdpTypes[0]) || ContainsNoCase(decode, kSdpTypes[1])) {
    label.append(" w/ SDP");
    // Each direction found adds its piece, in table order and once, however many media sections
    // repeat it.
    for (const auto& d : kMediaDirections)
      if (ContainsNoCase(decode, d.attribute))
        label.append(d.piece);
  }
  if (!cseq.empty())
    label.append(" (").append(cseq).append(")");
  return label;
}

// On false the row may be partly filled, as the decode is set before the type is known, so the
// caller must drop it.
bool DiagramBuilder::MakeRow(Message& message, MscMessage& row) {
  row.msgDecode = message.Decode(true);
  switch (message.GetMsgType()) {
  case kMsgTypeQ931:
    // The cast gives access to the Q.931 methods. If type code and class disagree it yields null,
    // and the message is refused instead of being read as the wrong class.
    if (auto* q931 = dynamic_cast<Q931Message*>(&message)) {
      CallRefRow(*q931, row);
      break;
    }
    return false;
  case kMsgTypeH225:
    if (auto* h225 = dynamic_cast<H225Message*>(&message)) {
      CallRefRow(*h225, row);
      break;
    }
    return false;
  case kMsgTypeH245:
    if (auto* h245 = dynamic_cast<H245Message*>(&message)) {
      row.msgText = h245->GetMsgName();
      row.protocolReference = std::to_string(h245->GetCallRefValueNoMSB());
      row.secondaryProtocolReference = row.protocolReference;
      break;
    }
    return false;
  case kMsgTypeSCCP:
  case kMsgTypeMGCPBackhaul:
  case kMsgTypeMGCP:
    // No reference is set for these kinds, so both reference fields keep their initial values.
    row.msgText = message.GetMsgName();
    break;
  case kMsgTypeSIP:
    if (auto* sip = dynamic_cast<SIPMessage*>(&message)) {
      // The decode set at the top is read here for SDP and media direction, so it must be filled
      // first.
      row.msgText =
          SipLabel(sip->GetMsgName(), sip->GetToTag(), row.msgDecode, sip->GetCSeqNumAndMethod());
      row.protocolReference = sip->GetCallId() + sip->GetDeviceTag();
      row.secondaryProtocolReference = sip->GetCallId() + sip->GetToTag();
      break;
    }
    return false;
  default:
    return false;
  }
  row.protocol = message.GetProtocolText();
  // A message the traced node received runs from the far end to the node.
  if (EqualsNoCase(message.GetDirection(), "In")) {
    row.srcNode = message.GetIPAddress();
    row.destNode = message.GetNodeId();
  } else {
    // Any direction other than "In", an empty one included, is drawn as sent by the node.
    row.srcNode = message.GetNodeId();
    row.destNode = message.GetIPAddress();
  }
  row.msgTimestamp = TimeText(message.GetTimestamp());
  row.filePath = message.GetSourceFilePath();
  row.fileLineNum = message.GetLineNumber();
  return true;
}

std::unique_ptr<MscDraw> DiagramBuilder::Build(const MessageList& shown, bool removeDuplicates,
                                               DebugLog* log) {
  auto msc = std::make_unique<MscDraw>();
  msc->InitMarginsAndSpacing(kLeftMargin, kTopMargin, kSpaceBetweenLines, kSpaceBetweenNodes);
  std::unordered_set<std::string, TextHash, std::equal_to<>> hashes;
  for (size_t i = 0, n = static_cast<size_t>(shown.GetNumMessages()); i < n; ++i) {
    Message& message = *shown.At(i);
    const std::string& hash = message.GetMsgHash();
    if (removeDuplicates && !hash.empty() && hashes.contains(hash))
      continue;
    // Stored before MakeRow runs, so with duplicates removed a later copy of an undrawable message
    // is skipped without a second report.
    hashes.insert(hash);
    MscMessage row;
    if (!MakeRow(message, row)) {
      DebugMsgBox(log, kUnexpectedType);
      continue;
    }
    // The source comes first, so it takes the earlier column when both ends are new. The second
    // test runs after the first addition, so a message whose two ends are equal adds one column.
    if (!msc->HasDevice(row.srcNode))
      msc->AddDevice(row.srcNode);
    if (!msc->HasDevice(row.destNode))
      msc->AddDevice(row.destNode);
    // Must come last: the row is moved away, and the column steps still read its node names.
    msc->AddMessage(std::move(row));
  }
  return msc;
}

} // namespace sorvane
