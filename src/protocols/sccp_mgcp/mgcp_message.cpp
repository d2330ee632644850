/*
 * Splits one traced MGCP text into fields in the constructor and answers later queries from them.
 * The first line gives direction and address; the second gives the verb or response code, the
 * transaction, and the endpoint or response text. For commands, the lines after that are kept as
 * an offset and a count into the stored text. The verb table decides what counts as a command and
 * also supplies the long names. Line ends are reduced to LF before parsing, and the splitting, the
 * keepalive test and Decode rely on that.
 */
#include "protocols/sccp_mgcp/mgcp_message.h"

#include <array>
#include <limits>

#include "core/line_end.h"
#include "core/string_list.h"
#include "core/text.h"

namespace sorvane {

namespace {

struct Verb {
  std::string_view verb;
  std::string_view longName;
};
constexpr std::array<Verb, 9> kVerbs = {{
    {"AUEP", "AuditEndpoint (AUEP)"},
    {"AUCX", "AuditConnection (AUCX)"},
    {"CRCX", "CreateConnection (CRCX)"},
    {"DLCX", "DeleteConnection (DLCX)"},
    {"EPCF", "EndpointConfig (EPCF)"},
    {"MDCX", "ModifyConnection (MDCX)"},
    {"RQNT", "NotificationRequest (RQNT)"},
    {"NTFY", "Notify (NTFY)"},
    {"RSIP", "RestartInProgress (RSIP)"},
}};

// The result points into the static table and stays valid. Null means no known verb, which is how
// a response such as "200" is told from a command.
const Verb* FindVerb(std::string_view name) {
  if (name.size() != 4)
    return nullptr;
  for (const Verb& v : kVerbs)
    if (EqualsNoCase(name, v.verb))
      return &v;
  return nullptr;
}

// Leading decimal digits; 0 when the text does not begin with one.
int64_t LeadingDigits(std::string_view s) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t v = 0;
  for (const char c : s) {
    if (!IsDigit(c))
      break;
    const int d = c - '0';
    // The limit is tested before multiplying, so the sum cannot overflow; once v reaches kMax,
    // further digits leave it there.
    v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
  }
  return v;
}

// CR LF and lone CR become LF.
std::string NormaliseLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

} // namespace

MGCPMessage::MGCPMessage(std::string_view text, const TraceTimeContext& time)
    : Message(text.find('\r') == npos ? std::string(text) : NormaliseLineEnds(text)) {
  msgType = kMsgTypeMGCP;
  directionInText_ = false;
  // A view of the stored text, not of the argument, so the pieces cut below already have LF line
  // ends.
  const std::string_view all = msgText;
  SetTraceTimestamp(all, time);

  const size_t end0 = all.find('\n');
  const std::string_view line0 = all.substr(0, end0);
  std::string_view line1;
  size_t rest = npos; // start of line 2
  if (end0 != npos) {
    const size_t end1 = all.find('\n', end0 + 1);
    line1 = all.substr(end0 + 1, end1 == npos ? npos : end1 - end0 - 1);
    if (end1 != npos)
      rest = end1 + 1;
  }

  if (line0.find("received") != npos) {
    direction = "In";
    if (const size_t f = line0.find("from: "); f != npos)
      ipAddress.assign(line0.substr(f + 6));
  } else if (line0.find("send") != npos) {
    direction = "Out";
    if (const size_t t = line0.find("to: "); t != npos)
      ipAddress.assign(line0.substr(t + 4));
  } else {
    direction = "Unkn";
  }

  // "CRCX 1234 ep@gw MGCP 0.1" gives the name "CRCX", transaction 1234 and endpoint parts "ep" and
  // "gw"; "200 1234 OK" gives the name "200" and the response text "OK". The name must be assigned
  // before IsCommand is asked, because that reads it. Without a blank in the line all these fields
  // keep their defaults.
  const size_t b1 = line1.find(' ');
  if (b1 != npos) {
    messageName.assign(line1.substr(0, b1));
    const size_t b2 = line1.find(' ', b1 + 1);
    transactionID = LeadingDigits(line1.substr(b1 + 1, b2 == npos ? npos : b2 - b1 - 1));
    if (IsCommand()) {
      const size_t b3 = b2 == npos ? npos : line1.find(' ', b2 + 1);
      // The endpoint is taken only when it has at least one character and another blank follows
      // it.
      if (b3 != npos && b3 > b2 + 1) {
        const std::string_view endpoint = line1.substr(b2 + 1, b3 - b2 - 1);
        const size_t at = endpoint.find('@');
        if (at != npos) {
          endpointIdName.assign(endpoint.substr(0, at));
          endpointIdDomain.assign(endpoint.substr(at + 1));
        } else {
          endpointIdDomain.assign(endpoint);
        }
      }
    } else if (b2 != npos) {
      responseText.assign(line1.substr(b2 + 1));
    }
  }

  if (rest != npos && IsCommand()) {
    parameterStart = rest;
    // Counting starts at 1 because the text after the last LF is a line too, even when empty: "C:
    // 1\n" counts as 2. GetParameterLines returns exactly this many.
    numParameterLines = 1;
    for (size_t i = rest; i < all.size(); ++i)
      if (all[i] == '\n')
        ++numParameterLines;
  }

  SetIsKeepalive();
}

std::string MGCPMessage::DecodeMessageName(std::string_view name) {
  const Verb* v = FindVerb(name);
  return std::string(v ? v->longName : name);
}

void MGCPMessage::AddMsgNameToPickList(StringList& list) const {
  const Verb* v = FindVerb(messageName);
  const std::string_view name = v ? v->longName : std::string_view(messageName);
  if (!name.empty())
    list.Add(name);
}

std::string MGCPMessage::GetEndpointID() const {
  // An endpoint without "@" was stored as a domain alone, so it gives the empty text here.
  if (endpointIdName.empty() || endpointIdDomain.empty())
    return {};
  std::string out;
  out.reserve(endpointIdName.size() + endpointIdDomain.size() + 1);
  out.append(endpointIdName).append("@").append(endpointIdDomain);
  return out;
}

// The views point into msgText and must not outlive the message or a change of its text.
std::vector<std::string_view> MGCPMessage::GetParameterLines() const {
  std::vector<std::string_view> lines;
  if (numParameterLines == 0)
    return lines;
  lines.reserve(static_cast<size_t>(numParameterLines));
  const std::string_view all = msgText;
  size_t pos = parameterStart;
  while (true) {
    const size_t end = all.find('\n', pos);
    lines.push_back(all.substr(pos, end == npos ? npos : end - pos));
    if (end == npos)
      break;
    pos = end + 1;
  }
  return lines;
}

bool MGCPMessage::IsCommand() const {
  return FindVerb(messageName) != nullptr;
}

void MGCPMessage::SetIsKeepalive() {
  isKeepAliveValue = false;
  if (!EqualsNoCase(messageName, "NTFY"))
    return;
  const size_t p = FindNoCase(msgText, "MGCP 0.1\nX: 0\nO: ");
  if (p == npos)
    return;
  // Distance from the 1-based start of the match to the text's length, line
  // ends closing the text left out (readers that end every line give one).
  size_t size = msgText.size();
  // The pattern ends in a blank, so trimming stops there at the latest and cannot eat into the
  // match.
  while (size > p && (msgText[size - 1] == '\n' || msgText[size - 1] == '\r'))
    --size;
  // The pattern has 17 characters. With p = 100, a text ending right after "O: " has size 117 and
  // distance 16; distance 18 means exactly two more characters.
  const size_t distance = size - (p + 1);
  isKeepAliveValue = distance == 16 || distance == 18;
}

std::string MGCPMessage::Decode(bool withFileName) {
  // The text keeps LF between its lines; the report uses the program's line end.
  std::string out;
  // Where the line end is LF, the stored text goes out as it is. Otherwise each LF is expanded,
  // which cannot double a CR because the constructor left none.
  if constexpr (kLineEnd == "\n") {
    if (!withFileName)
      return std::string(msgText.view());
    out.reserve(msgText.size() + GetFileName().size() + 24);
    out.append(msgText);
  } else {
    out.reserve(msgText.size() + numParameterLines + GetFileName().size() + 24);
    for (const char c : msgText) {
      if (c == '\n')
        out.append(kLineEnd);
      else
        out.push_back(c);
    }
    if (!withFileName)
      return out;
  }
  out.append(kLineEnd).append("Source Filename: ").append(GetFileName());
  return out;
}

} // namespace sorvane
