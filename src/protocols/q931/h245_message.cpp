/*
 * Builds an H.245 message from a Unified CM trace line or a VCS log entry, keeping the whole text
 * and picking time, direction and name out of it. ReadMessageName comes last and searches the
 * stored text, so msgText must be assigned before it runs. The call reference stays unset until
 * SetCallRef.
 */
#include "protocols/q931/h245_message.h"

#include <vector>

#include "core/regex.h"
#include "core/text.h"

namespace sorvane {

H245Message::H245Message(std::string_view text, std::string_view timeText,
                         const TraceTimeContext& time) {
  static constexpr std::string_view kMarker = "H245ASN - TtPid=(";
  msgType = kMsgTypeH245;
  msgText.assign(text);
  const size_t marker = text.find(kMarker);
  if (marker == npos)
    return;
  if (time.sdl) {
    SetSdlTimestamp(timeText, time);
  } else {
    SetTimestamp(text, time);
  }
  // When the first attempt yields no time, the companion line is tried as a plain timestamp.
  if (GetTimestamp().empty())
    SetTimestamp(timeText, time);
  ipAddress = "notfound";
  // The marker ends in "(", so stepping back one puts open on it and the pid keeps both
  // parentheses.
  const size_t open = marker + kMarker.size() - 1;
  const size_t close = text.find(')', open);
  if (close == npos)
    return;
  pid.assign(text.substr(open, close - open + 1));
  // Mid counts from 1, so this reads eight characters from index close + 3, as in ") -Outgoing".
  // The searches below find the word further on.
  const std::string_view word = Mid(text, static_cast<int64_t>(close) + 4, 8);
  if (EqualsNoCase(word, "Outgoing")) {
    direction = "Out";
  } else if (EqualsNoCase(word, "Incoming")) {
    direction = "In";
  } else if (text.find("-Incoming", close + 1) != npos) {
    direction = "In";
  } else if (text.find("-Outgoing", close + 1) != npos) {
    direction = "Out";
  } else {
    direction = "Unknown";
  }
  ReadMessageName(close + 1);
}

H245Message::H245Message(std::string_view vcsEntry) {
  static const Regex host(R"( (.*) tvcs: UTCTime=)");
  static const Regex address(R"re((Src|Dst)-ip="(\d*.\d*.\d*.\d*)"  (Src|Dst)-port="(\d*)")re");
  msgType = kMsgTypeH245;
  msgText.assign(vcsEntry);
  std::vector<std::string_view> lines = Split(vcsEntry, "\n");
  for (std::string_view& line : lines)
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
  if (!lines.empty()) {
    SetVcsTimestamp(lines[0]);
    Match m;
    if (host.Search(lines[0], m))
      SetNodeId(m.Group(1));
  }
  direction = "Unknown";
  if (lines.size() > 1) {
    if (lines[1].find("Sending") != npos)
      direction = "Out";
    else if (lines[1].find("Received") != npos)
      direction = "In";
  }
  Match m;
  if (address.Search(vcsEntry, m))
    ipAddress.assign(m.Group(2));
  ReadMessageName(0);
}

void H245Message::ReadMessageName(size_t from) {
  const std::string_view text = msgText;
  // In "::= request : openLogicalChannel : {" the search starts at "::= r", so the first " : " is
  // the one after "request" and the name is openLogicalChannel.
  const size_t request = text.find("::= r", from);
  const size_t start = text.find(" : ", request == npos ? 0 : request);
  if (start == npos)
    return;
  const size_t nameStart = start + 3;
  const size_t end = text.find(" :", nameStart);
  if (end != npos && end > nameStart)
    messageName.assign(text.substr(nameStart, end - nameStart));
}

std::string H245Message::GetCallRefText() const {
  return CallRef ? CallRef->CallRefString() : std::string("unknown");
}

} // namespace sorvane
