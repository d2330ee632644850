#include "protocols/sccp_mgcp/skinny_message.h"

#include <array>
#include <memory_resource>
#include <unordered_set>
#include <vector>

#include "core/line_end.h"
#include "core/pick_lists.h"
#include "core/text.h"
#include "protocols/sccp_mgcp/app_info_field.h"
#include "protocols/sccp_mgcp/device_tags.h"
#include "protocols/sccp_mgcp/tcp_handle_device_name_map.h"
#include "protocols/sccp_mgcp/tcp_handle_ip_addr_map.h"

namespace sorvane {

namespace {

// Names compared without letter case. A mask of the names' lengths answers
// most misses before any hashing.
class NameSet {
public:
  template <size_t N> explicit NameSet(const std::array<std::string_view, N>& names) {
    for (std::string_view n : names) {
      set_.insert(n);
      if (n.size() < 64)
        lengths_ |= uint64_t{1} << n.size();
      else
        hasLong_ = true;
    }
  }
  bool Contains(std::string_view name) const {
    const bool lengthKnown = name.size() < 64 ? ((lengths_ >> name.size()) & 1) != 0 : hasLong_;
    return lengthKnown && set_.find(name) != set_.end();
  }

private:
  std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> set_;
  uint64_t lengths_ = 0;
  bool hasLong_ = false;
};

// Tokens that are never an SCCP message name.
constexpr std::array<std::string_view, 8> kNotNames = {
    "TX", "dual-mode", "DualModeInitReq;", "a", "device", "is", "SdlListenRsp", "Listen",
};

// Names of lines that are not listed as SCCP messages.
constexpr std::array<std::string_view, 28> kRejectedNames = {
    "Error,",
    "0-th",
    "wait_register_StationRegister",
    "dn_discovery_DbNoMoreDns",
    "Send",
    "Create",
    "StationOpenReceiveChannelAckID:",
    "StationRegisterMessageID:",
    "StationConnectionStatisticsResID:",
    "StationOffHookMessageID:",
    "DStopInd:",
    "CcSetupRes",
    "CcSetupRes:",
    "registrationProfile_discovery_DbStationRegistrationProfileRes",
    "stopDevice",
    "ForwardStat--",
    "StationDeviceToUserDataResponseMessageVersion1ID",
    "StationDeviceToUserDataResponseMessageVersion1ID:",
    "StationRegisterAvailableLines:",
    "StationCloseReq",
    "DND",
    "StationCapabilitiesResMessageID:",
    "ApplicationID:",
    "playRinger",
    "start_StationConnectionStatisticsRes",
    "star_StationConnectionStatisticsRes",
    "DBUG",
    "",
};

struct Rename {
  std::string_view from;
  std::string_view to;
};
constexpr std::array<Rename, 5> kRenames = {{
    {"StopTone.", "StopTone"},
    {"Keep", "KeepAliveTimeout"},
    {"OffHook.", "OffHook"},
    {"StationSubscribeDtmfPayloadResMessage", "StationSubscribeDtmfPayloadResponse"},
    {"star_StationConnectionStatisticsRes:", "ConnectionStatisticsResponse"},
}};

// Call-reference markers, tested in this order on each token.
constexpr std::array<std::string_view, 5> kCallRefMarkers = {
    "callReference=", "reference=", "conferenceID=", "CI=", "callIdentifier=",
};

// Whether the token holds the marker, which ends in "=": only the token's
// equals signs are tried as the marker's end.
bool HasMarker(std::string_view token, std::string_view marker) {
  for (size_t eq = token.find('='); eq != npos; eq = token.find('=', eq + 1)) {
    if (eq + 1 >= marker.size() &&
        token.compare(eq + 1 - marker.size(), marker.size(), marker) == 0)
      return true;
  }
  return false;
}

// The n-th (0-based) "|" field; false when the line has fewer fields.
bool FindField(std::string_view line, size_t n, std::string_view& out) {
  size_t pos = 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t bar = line.find('|', pos);
    if (bar == npos)
      return false;
    pos = bar + 1;
  }
  const size_t end = line.find('|', pos);
  out = line.substr(pos, end == npos ? npos : end - pos);
  return true;
}

// Splits at every single blank and at every line end (CR LF, CR or LF), as
// at a blank: a wrapped line ends its last token. Consecutive separators
// give empty tokens.
void SplitTokens(std::string_view field, std::pmr::vector<std::string_view>& out) {
  // Tokens are short: a plain byte loop beats a library search per token.
  size_t start = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == ' ' || c == '\n' || c == '\r') {
      out.push_back(field.substr(start, i - start));
      if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n')
        ++i;
      start = i + 1;
    }
  }
  out.push_back(field.substr(start));
}

// The leading number of a text in the "(0000000)" form: seven digits at least.
std::string WriteAsHandle(std::string_view text) {
  const int64_t value = LeadingNumber(text);
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + 10);
  out.push_back('(');
  if (value < 0)
    out.push_back('-');
  if (digits.size() < 7)
    out.append(7 - digits.size(), '0');
  out.append(digits);
  out.push_back(')');
  return out;
}

// The number after the `count`-th `sep` (the first searched at or after
// `from`) up to the next "]", written as a handle; the end of the text stands
// in for a missing "]". False when a separator is missing.
bool HandleAfterSeparators(std::string_view text, size_t from, char sep, int count,
                           std::string& handle) {
  size_t pos = from;
  for (int k = 0; k < count; ++k) {
    pos = text.find(sep, pos);
    if (pos == npos)
      return false;
    ++pos;
  }
  const size_t end = text.find(']', pos);
  handle = WriteAsHandle(text.substr(pos, end == npos ? npos : end - pos));
  return true;
}

// The text from `start` up to the first `stop` at or after `stopFrom`, or to
// the end of the text when there is none.
std::string_view CutUntil(std::string_view text, size_t start, char stop, size_t stopFrom) {
  if (start >= text.size())
    return {};
  const size_t end = text.find(stop, stopFrom);
  if (end == npos)
    return text.substr(start);
  return end > start ? text.substr(start, end - start) : std::string_view();
}

} // namespace

SkinnyMessage::SkinnyMessage(std::string_view line, const TraceTimeContext& time,
                             std::string_view knownIp, std::string_view knownDeviceName)
    : Message(line) {
  msgType = kMsgTypeSCCP;
  okToAddMessage = true;
  SetTraceTimestamp(line, time);

  std::string_view field;
  if (!FindField(line, time.sdl ? 3 : 1, field))
    return;
  // Tokens live on the stack unless the field has very many.
  std::array<std::byte, 64 * sizeof(std::string_view)> buffer;
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
  std::pmr::vector<std::string_view> tokens(&arena);
  tokens.reserve(48);
  SplitTokens(field, tokens);
  const size_t count = tokens.size();

  auto scanForName = [&](size_t from) {
    for (size_t j = from; j < count; ++j) {
      if (IsValidSCCPMsgName(tokens[j])) {
        SetMessageName(tokens[j]);
        return;
      }
    }
    okToAddMessage = false;
  };

  // One pass finds both station markers.
  bool stationInit = false;
  bool stationD = false;
  for (size_t st = line.find("Station"); st != npos && !(stationInit && stationD);
       st = line.find("Station", st + 7)) {
    const std::string_view after = line.substr(st + 7);
    stationInit = stationInit || after.starts_with("Init:");
    stationD = stationD || after.starts_with("D:");
  }

  if (line.find("InboundStim - KeepAliveMessage") != npos) {
    SetMessageName("Keepalive");
    const size_t p = line.find("TCPHandle=");
    if (p != npos) {
      if (line.find("TCPHandle=0x") != npos)
        tcpHandle.assign(CutUntil(line, p + 12, ',', p));
      else
        tcpHandle.assign(line.substr(std::min(p + 10, line.size()), 9));
    } else if (const size_t q = line.find("Device Controller="); q != npos) {
      HandleAfterSeparators(line, q + 20, ',', 2, tcpHandle);
    }
    direction = "In";
    if (const size_t a = line.find("IPAddr="); a != npos)
      ipAddress.assign(CutUntil(line, a + 7, ',', a + 7));
  }

  if (stationInit) {
    direction = "In";
    if (!knownIp.empty())
      ipAddress.assign(knownIp);
    else
      ipAddress = FindIpAddr(line);
    if (!knownDeviceName.empty())
      deviceName.assign(knownDeviceName);
    else
      deviceName = FindDeviceName(line);

    size_t i = 1;
    while (i < count && IsBlank(tokens[i]))
      ++i;
    if (i < count) {
      if (EqualsNoCase(tokens[i], "TCPPid")) {
        if (const size_t q = line.find("Device Controller=["); q != npos)
          HandleAfterSeparators(line, q + 18, ',', 2, tcpHandle);
      } else if (EqualsNoCase(tokens[i], "TCPPid=[")) {
        if (i + 1 < count) {
          ++i;
          HandleAfterSeparators(tokens[i], 0, '.', 3, tcpHandle);
        }
      } else {
        tcpHandle.assign(tokens[i]);
      }
      if (i + 1 < count) {
        i += (EqualsNoCase(tokens[i + 1], "InboundStim") && i + 3 < count) ? 3 : 1;
        scanForName(i);
      }
    }
  }

  if (stationD) {
    direction = "Out";
    size_t i = 1;
    while (i < count && IsBlank(tokens[i]))
      ++i;
    if (i < count)
      tcpHandle.assign(tokens[i++]);
    scanForName(i);
  }

  for (const std::string_view token : tokens) {
    if (token.find('=') == npos)
      continue;
    for (const std::string_view marker : kCallRefMarkers) {
      if (!HasMarker(token, marker))
        continue;
      std::string_view value = token.substr(marker.size());
      if (const size_t dot = value.find('.'); dot != npos)
        value = value.substr(0, dot);
      callReference.assign(value);
      break;
    }
  }
}

void SkinnyMessage::AddTypeValuesToPickLists(PickLists& pickLists) const {
  pickLists.msgTcpHandleList.Add(tcpHandle);
}

bool SkinnyMessage::IsKeepalive() const {
  return EqualsNoCase(messageName, "Keepalive");
}
bool SkinnyMessage::IsKeepaliveAck() const {
  return EqualsNoCase(messageName, "KeepAliveAck");
}
bool SkinnyMessage::IsKeepaliveTimeout() const {
  return EqualsNoCase(messageName, "KeepAliveTimeout");
}

bool SkinnyMessage::IsValidSCCPMsgName(std::string_view token) {
  if (token.empty())
    return false;
  switch (token.front()) {
  case '(':
  case '=':
  case '[':
  case '-':
    return false;
  case 'S':
    if (token.starts_with("Sending"))
      return false;
    break;
  case 'T':
    if (token.starts_with("TCPPid"))
      return false;
    break;
  default:
    break;
  }
  static const NameSet notNames(kNotNames);
  return !notNames.Contains(token);
}

void SkinnyMessage::SetMessageName(std::string_view input) {
  std::string_view name = input;
  // A line end joined onto the last token is no part of the name.
  while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
    name.remove_suffix(1);
  if (const size_t dot = name.find('.'); dot != npos && dot + 1 == name.size())
    name.remove_suffix(1);
  if (EqualsNoCase(name, "tartMediaTransmission"))
    name = "StartMediaTransmission";
  if (name.find("alarmSeverity=") != npos)
    name = "StationAlarm";
  if (name.starts_with("Broken"))
    name = "Socket Broken";
  if (name.starts_with("restart0_"))
    name.remove_prefix(9);
  name = Trim(name);

  static const NameSet rejected(kRejectedNames);
  if (rejected.Contains(name)) {
    okToAddMessage = false;
  } else {
    for (const Rename& r : kRenames) {
      if (EqualsNoCase(name, r.from)) {
        name = r.to;
        break;
      }
    }
  }

  if (name.starts_with("StationRegisterMessageId"))
    name = "Register";
  if (name.starts_with("SoftkeySets["))
    okToAddMessage = false;
  if (name.size() == 15 && EqualsNoCase(name.substr(0, 3), "SEP"))
    okToAddMessage = false;
  if (name.starts_with("star_MediaExchangeAgenaOpenLogicalChannel"))
    okToAddMessage = false;

  std::string stored(name); // `input` may view the current name
  messageName = std::move(stored);
}

std::string SkinnyMessage::Decode(bool withFileName) {
  const std::string_view text = msgText;
  std::string_view body = text;
  if (const AppInfoField app = FindAppInfoField(text, true); app.Found()) {
    body = text.substr(app.end());
  } else if (const size_t a = text.find('|'); a != npos) {
    if (const size_t b = text.find('|', a + 1); b != npos)
      body = text.substr(0, b);
  }
  const std::string timestamp = GetTimestamp();
  std::string out;
  out.reserve(body.size() + deviceName.size() + ipAddress.size() + timestamp.size() + 64 +
              (withFileName ? GetFileName().size() + 24 : 0));
  out.append(EqualsNoCase(direction, "In") ? "Inbound SCCP message from "
                                           : "Outbound SCCP message to ");
  // A connection never learnt reads as its maps' defaults; a keepalive shows
  // its own values.
  const bool keepalive = IsKeepalive();
  const std::string& device = GetDeviceName();
  const std::string& ip = GetIPAddress();
  out.append(device.empty() && !keepalive ? TCPHandleDeviceNameMap::kUnknownDeviceName
                                          : std::string_view(device));
  out.append(" (");
  out.append(ip.empty() && !keepalive ? TCPHandleIPAddrMap::kAddressNotFound
                                      : std::string_view(ip));
  out.append(") at ");
  out.append(timestamp);
  out.append(kLineEnd).append(kLineEnd).append(body).append(kLineEnd);
  if (withFileName) {
    out.append(kLineEnd).append("Source Filename: ").append(GetFileName());
  }
  return out;
}

} // namespace sorvane
