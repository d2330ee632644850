#include "parsers/webex/webex_cp_sip_flavour.h"

#include <array>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/json_read.h"
#include "core/text.h"

namespace sorvane {

namespace {

using Json = nlohmann::ordered_json;

// Keys never written into the message, in the order they are dropped.
constexpr std::array<std::string_view, 9> kDropped = {
    "localAlias", "localSessionID",        "remoteAlias", "remoteSessionID",
    "cseqMethod", "isInternallyGenerated", "code",        "method",
    "stackTrace"};

struct NamedHeader {
  std::string_view key;
  std::string_view name;
};
constexpr NamedHeader kNamedHeaders[] = {{"Via", "Via: "},
                                         {"From", "From: "},
                                         {"To", "To: "},
                                         {"Call-ID", "Call-ID: "},
                                         {"CSEQ", "CSeq: "}};

// The value of a key when present.
const Json* Find(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A text value; false when missing or of another kind.
bool Text(const Json& object, std::string_view key, const std::string*& value) {
  const Json* v = Find(object, key);
  if (!v || !v->is_string())
    return false;
  value = &v->get_ref<const std::string&>();
  return true;
}

// A whole-number value; false when missing or of another kind.
bool Whole(const Json& object, std::string_view key, int64_t& value) {
  const Json* v = Find(object, key);
  if (!v || !v->is_number_integer())
    return false;
  value = v->get<int64_t>();
  return true;
}

bool Skipped(std::string_view key, std::string_view startKey1, std::string_view startKey2) {
  if (key == startKey1 || key == startKey2 || key == "sdp")
    return true;
  for (std::string_view k : {"direction", "sipMsgType", "localIPAddress", "localPort",
                             "remoteIPAddress", "remotePort"}) {
    if (key == k)
      return true;
  }
  for (std::string_view k : kDropped) {
    if (key == k)
      return true;
  }
  for (const NamedHeader& h : kNamedHeaders) {
    if (key == h.key)
      return true;
  }
  return false;
}

void AppendLine(std::string& text, std::string_view a, std::string_view b = {}) {
  text.append(a).append(b).push_back('\n');
}

} // namespace

CloudProxyEvent ReadCloudProxyEvent(std::string_view json, CloudProxySip& out) {
  const Json event = ParseJson(json);
  if (!event.is_object())
    return CloudProxyEvent::kMalformed;
  const std::string *type = nullptr, *id = nullptr, *level = nullptr;
  if (!Whole(event, "ts", out.epochMsec) || !Text(event, "type", type) || !Text(event, "id", id) ||
      !Text(event, "level", level))
    return CloudProxyEvent::kMalformed;
  if (!EqualsNoCase(*type, "ProtocolEvents") || !EqualsNoCase(*id, "CloudproxyEvent") ||
      !EqualsNoCase(*level, "info"))
    return CloudProxyEvent::kPassedOver;
  const Json* data = Find(event, "dataParam");
  if (!data || !data->is_object())
    return CloudProxyEvent::kMalformed;

  const std::string *direction = nullptr, *msgType = nullptr, *localIp = nullptr,
                    *remoteIp = nullptr;
  int64_t localPort = 0, remotePort = 0;
  if (!Text(*data, "direction", direction) || !Text(*data, "sipMsgType", msgType) ||
      !Text(*data, "localIPAddress", localIp) || !Whole(*data, "localPort", localPort) ||
      !Text(*data, "remoteIPAddress", remoteIp) || !Whole(*data, "remotePort", remotePort))
    return CloudProxyEvent::kMalformed;

  std::string& text = out.text;
  text.clear();
  std::string_view startKey1, startKey2;
  if (EqualsNoCase(*msgType, "Request")) {
    const std::string *method = nullptr, *uri = nullptr;
    if (!Text(*data, "method", method) || !Text(*data, "requestURI", uri))
      return CloudProxyEvent::kMalformed;
    text.append(*method).append(" ").append(*uri).append(" SIP/2.0\n");
    startKey1 = "method";
    startKey2 = "requestURI";
  } else if (EqualsNoCase(*msgType, "Response")) {
    const std::string* reason = nullptr;
    if (!Text(*data, "reason", reason))
      return CloudProxyEvent::kMalformed;
    AppendLine(text, "SIP/2.0 ", *reason);
    startKey1 = "reason";
  } else {
    // Neither a request nor a response: no start line, so no message.
    return CloudProxyEvent::kPassedOver;
  }

  for (const NamedHeader& h : kNamedHeaders) {
    const Json* v = Find(*data, h.key);
    if (!v)
      continue;
    if (!v->is_string())
      return CloudProxyEvent::kMalformed;
    AppendLine(text, h.name, v->get_ref<const std::string&>());
  }
  for (const auto& [key, value] : data->items()) {
    if (Skipped(key, startKey1, startKey2))
      continue;
    if (value.is_number_integer())
      AppendLine(text, key, ": " + std::to_string(value.get<int64_t>()));
    else if (value.is_string())
      text.append(key).append(": ").append(value.get_ref<const std::string&>()).push_back('\n');
    // Any other kind of value is left out.
  }
  if (const Json* sdp = Find(*data, "sdp")) {
    if (!sdp->is_string())
      return CloudProxyEvent::kMalformed;
    text.push_back('\n');
    const std::string& body = sdp->get_ref<const std::string&>();
    constexpr std::string_view kSep = "\\n ";
    size_t from = 0;
    for (size_t at = body.find(kSep); at != std::string::npos; at = body.find(kSep, from)) {
      AppendLine(text, std::string_view(body).substr(from, at - from));
      from = at + kSep.size();
    }
    AppendLine(text, std::string_view(body).substr(from));
  }

  out.received = EqualsNoCase(*direction, "IN");
  out.localIp = *localIp;
  out.localPort = std::to_string(localPort);
  out.remoteIp = *remoteIp;
  out.remotePort = std::to_string(remotePort);
  return CloudProxyEvent::kSip;
}

namespace {

// The length of the well-formed UTF-8 sequence at `p`, 0 when ill formed.
size_t SequenceLength(std::string_view s, size_t p) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(p);
  const auto cont = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  if (c < 0x80)
    return 1;
  if (c >= 0xC2 && c <= 0xDF)
    return cont(p + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(p + 1) || !cont(p + 2))
      return 0;
    const unsigned char c1 = byte(p + 1);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))
      return 0; // overlong, or a surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(p + 1) || !cont(p + 2) || !cont(p + 3))
      return 0;
    const unsigned char c1 = byte(p + 1);
    if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
      return 0;
    return 4;
  }
  return 0;
}

} // namespace

std::string_view WellFormedUtf8(std::string_view text, std::string& buffer) {
  size_t p = 0;
  // Plain ASCII eight bytes at a time.
  for (uint64_t word = 0; p + 8 <= text.size(); p += 8) {
    std::memcpy(&word, text.data() + p, 8);
    if (word & 0x8080808080808080ull)
      break;
  }
  while (p < text.size()) {
    const size_t n = SequenceLength(text, p);
    if (n == 0)
      break;
    p += n;
  }
  if (p == text.size())
    return text;
  buffer.assign(text.substr(0, p));
  while (p < text.size()) {
    const size_t n = SequenceLength(text, p);
    if (n == 0) {
      buffer.append("\xEF\xBF\xBD");
      ++p;
    } else {
      buffer.append(text.substr(p, n));
      p += n;
    }
  }
  return buffer;
}

} // namespace sorvane
