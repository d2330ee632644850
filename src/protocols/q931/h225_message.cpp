#include "protocols/q931/h225_message.h"

#include <array>

#include "core/pick_lists.h"
#include "core/regex.h"
#include "core/text.h"
#include "protocols/vcs_far_end.h"

namespace sorvane {

namespace {

struct NamePair {
  std::string_view display;
  std::string_view stored;
};

static constexpr NamePair kMessageNames[] = {
    {"Alerting", "ALERTING"},
    {"Call Proceeding", "CALL_PROC"},
    {"Connect", "CONNECT"},
    {"Connect Ack", "CONNECT_ACK"},
    {"Progress", "PROGRESS"},
    {"Setup", "SETUP"},
    {"Setup Ack", "SETUP_ACK"},
    {"Resume", "RESUME"},
    {"Resume Ack", "RESUME_ACK"},
    {"Resume Reject", "RESUME_REJ"},
    {"Suspend", "SUSPEND"},
    {"Suspend Ack", "SUSPEND_ACK"},
    {"Suspend Reject", "SUSPEND_REJ"},
    {"User Information", "USER_INFO"},
    {"Disconnect", "DISCONNECT"},
    {"Release", "RELEASE"},
    {"Release Complete", "RELEASE_COMP"},
    {"Restart", "RESTART"},
    {"Restart Ack", "RESTART_ACK"},
    {"Information", "INFORMATION"},
    {"Facility", "FACILITY"},
    {"Notify", "NOTIFY"},
    {"Status", "STATUS"},
    {"Status Enquiry", "STATUS_ENQ"},
};

// The node's name in the heading `… <name> tvcs: UTCTime=…`: what stands
// between the first blank and the last ` tvcs: UTCTime=` (either case).
// False when the blank is the one that opens that text.
bool ReadVcsHost(std::string_view line, std::string_view& host) {
  constexpr std::string_view kTail = " tvcs: utctime=";
  size_t last = npos;
  for (size_t p = FindNoCase(line, kTail); p != npos; p = FindNoCase(line, kTail, p + 1))
    last = p;
  const size_t blank = line.find(' ');
  if (last == npos || blank >= last)
    return false;
  host = line.substr(blank + 1, last - blank - 1);
  return true;
}

// The rest of `line` after the first `marker` (lower case; letters in any
// case) in it; false when there is none.
bool RestAfter(std::string_view line, std::string_view marker, std::string_view& out) {
  const size_t at = FindNoCase(line, marker);
  if (at == npos)
    return false;
  out = line.substr(at + marker.size());
  return true;
}

// First capture of `re` in `line`: where "." may stop before a line's end,
// the pattern reads it.
bool Capture(const Regex& re, std::string_view line, std::string_view& out) {
  Match m;
  if (!re.Search(line, m) || m.GroupCount() <= 1)
    return false;
  out = m.Group(1);
  return true;
}

} // namespace

bool ReadRasName(std::string_view line, std::string_view& name) {
  if (!Regex::LinesEndAtLfOnly()) {
    static const Regex ras(R"(value RasMessage ::= (.*) :)");
    return Capture(ras, line, name);
  }
  static constexpr std::string_view kMarker = "value rasmessage ::= ";
  std::string_view rest;
  if (!RestAfter(line, kMarker, rest))
    return false;
  // The name runs to the last " :" of the line.
  const size_t end = rest.rfind(" :");
  if (end == npos)
    return false;
  name = rest.substr(0, end);
  return true;
}

bool ReadQ931TypeName(std::string_view line, std::string_view& name) {
  if (!Regex::LinesEndAtLfOnly()) {
    static const Regex type(R"(Message Type: (.*))");
    return Capture(type, line, name);
  }
  return RestAfter(line, "message type: ", name);
}

bool ReadCallRefDigits(std::string_view line, std::string_view& digits) {
  if (!Regex::LinesEndAtLfOnly()) {
    static const Regex ref(R"(Call reference value: 0x(.*))");
    return Capture(ref, line, digits);
  }
  return RestAfter(line, "call reference value: 0x", digits);
}

H225Message::H225Message(std::string_view block) {
  static const Regex address(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)"  (Src|Dst)-port="(\d*)")re");
  msgType = kMsgTypeH225;
  bool complete = true;
  std::string_view found; // the protocol named by the PDU line
  std::string_view name;  // a view into the block
  // The block's first seven lines, the only ones read, each without a '\r'
  // end; `count` of them, seven when there are more.
  std::array<std::string_view, 7> lines;
  size_t count = 0;
  for (size_t from = 0; count < lines.size() && from != npos; ++count) {
    const size_t end = block.find('\n', from);
    std::string_view line = block.substr(from, end == npos ? npos : end - from);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines[count] = line;
    from = end == npos ? npos : end + 1;
  }
  if (count >= 3) {
    SetVcsTimestamp(lines[0]);
    if (std::string_view host; ReadVcsHost(lines[0], host))
      SetNodeId(host);
    if (lines[1].find("Sending") != npos) {
      direction = false;
    } else if (lines[1].find("Received") != npos) {
      direction = true;
    } else {
      complete = false;
    }
    if (lines[1].find("RAS PDU") != npos) {
      found = "RAS";
      ReadRasName(lines[2], name);
    } else if (lines[1].find("H.225 PDU") != npos) {
      found = "H225";
      if (lines[2].find("Q931") != npos && count >= 6) {
        ReadQ931TypeName(lines[4], name);
        if (std::string_view digits; count > 6 && ReadCallRefDigits(lines[6], digits)) {
          std::string frame = "0802";
          frame.append(digits);
          callRef.emplace(frame);
        }
      }
    } else {
      complete = false;
    }
    if (!complete) {
      protocol = found;
      return;
    }
  }
  if (VcsFarEnd far; FindVcsFarEnd(block, address, 2, far))
    ipAddress.assign(far.ip);
  SetProtocol(found);
  SetMessageType(name);
  messageText.assign(block);
}

SORVANE_EMPTY_TEXT_CONSTINIT const std::string H225Message::kNoText;

void H225Message::AddTypeValuesToPickLists(PickLists& pickLists) const {
  pickLists.msgCallRefList.Add(GetCallRefText());
}

std::string H225Message::GetCallRefText() const {
  return callRef ? callRef->CallRefString() : std::string("NONE");
}

int64_t H225Message::SetCallRef(std::string_view frameHex) {
  callRef.emplace(frameHex);
  return callRef->GetLength();
}

void H225Message::SetMessageType(std::string_view name) {
  for (const NamePair& row : kMessageNames) {
    if (EqualsNoCase(row.display, name)) {
      messageType = row.stored;
      return;
    }
  }
  messageType = name;
}

void H225Message::SetProtocol(std::string_view text) {
  if (EqualsNoCase(text, "RAS") || EqualsNoCase(text, "H225")) {
    protocol = text;
  } else {
    protocol = "Unknown";
  }
}

} // namespace sorvane
