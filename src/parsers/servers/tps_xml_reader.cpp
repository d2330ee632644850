#include "parsers/servers/tps_xml_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "core/intake_log.h"
#include "core/regex.h"
#include "core/text.h"
#include "input/array_iterator.h"
#include "parsers/text_reader_frame.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

pugi::xml_node FirstElement(pugi::xml_node node) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element)
      return c;
  return {};
}

struct HostPort {
  std::string address, port;
};

// "address:port"; the whole value is the address when it has no such shape.
HostPort SplitHostPort(std::string_view value) {
  static const Regex re(R"((\d*.\d*.\d*.\d*):(\d*))");
  thread_local Match m;
  if (!re.Search(value, m))
    return {std::string(value), {}};
  return {std::string(m.Group(1)), std::string(m.Group(2))};
}

// Milliseconds since 1970 of the "timestamp" attribute; none when it is not
// a whole, non-negative decimal number.
std::optional<int64_t> ReadTimestamp(std::string_view text) {
  text = Trim(text);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

int64_t LineOfOffset(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n');
}

// Whether the element that starts at `start` has its closing tag before
// `end` in the text: only such an element was read whole.
bool ClosedBefore(std::string_view text, ptrdiff_t start, size_t end) {
  if (start < 0 || static_cast<size_t>(start) >= end)
    return false;
  const std::string_view span = text.substr(static_cast<size_t>(start), end - start);
  constexpr std::string_view kClose = "</message";
  for (size_t p = FindNoCase(span, kClose); p != std::string_view::npos;
       p = FindNoCase(span, kClose, p + 1)) {
    size_t q = p + kClose.size();
    while (q < span.size() && IsSpace(span[q]))
      ++q;
    if (q < span.size() && span[q] == '>')
      return true;
  }
  return false;
}

} // namespace

void ParseTpsProtocolLog(const ParseContext& ctx, arrayIterator& lines, const SourceFileRef& file,
                         const messagesToRead&) {
  const std::shared_ptr<const LineStore>& store = lines.Lines();
  if (!store)
    return;
  const std::string_view text = store->Text();
  // The parser works in a buffer of its own, in place; attribute values keep
  // their line breaks (the SIP text is in them).
  std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
  std::copy(text.begin(), text.end(), buffer.get());
  buffer[text.size()] = '\0';
  pugi::xml_document doc;
  const unsigned flags = pugi::parse_default & ~pugi::parse_wconv_attribute;
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace(buffer.get(), text.size(), flags, pugi::encoding_utf8);
  const std::string name = file ? file->name : std::string();
  // A document cut short or damaged is reported, and the messages read whole
  // before the fault are kept.
  size_t readUpTo = text.size();
  if (!result) {
    const size_t at = static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0));
    ctx.ReportFailure("XML error in " + name + " at line " +
                      std::to_string(LineOfOffset(text, at)) + ": " + result.description());
    // Data that simply stops is reported at its last byte, which was read.
    readUpTo = at + 1 >= text.size() ? text.size() : at;
  }
  std::string nodeId;
  for (pugi::xml_node element = doc.document_element().first_child(); element;
       element = element.next_sibling()) {
    if (element.type() != pugi::node_element || !EqualsNoCase(element.name(), "message") ||
        !EqualsNoCase(element.attribute("protocol").value(), "SIP"))
      continue;
    if (!result && !ClosedBefore(text, element.offset_debug(), readUpTo))
      break;
    const pugi::xml_node directionNode = FirstElement(element);
    const pugi::xml_node sip = FirstElement(directionNode);
    if (!sip || !EqualsNoCase(sip.name(), "SIP"))
      continue;
    const std::string_view direction = std::string_view(directionNode.name()).substr(0, 2);
    const HostPort source = SplitHostPort(element.attribute("source").value());
    const HostPort destination = SplitHostPort(element.attribute("destination").value());
    std::string body;
    for (pugi::xml_node piece = sip.first_child(); piece; piece = piece.next_sibling())
      body.append(piece.attribute("Value").value());
    const std::string_view stamp = element.attribute("timestamp").value();
    const std::optional<int64_t> msec = ReadTimestamp(stamp);
    if (!msec)
      LogIntake(ctx.debugLog, " " + name + ": TPS message time stamp \"" + std::string(stamp) +
                                  "\" is not a number; the message keeps time 0");
    auto message = ctx.state.New<SIPMessage>(ctx.state.sip, ctx.debugLog, body, source.address,
                                             source.port, destination.address, destination.port,
                                             msec.value_or(0), direction);
    if (!message->GetNodeId().empty())
      nodeId = message->GetNodeId();
    else
      message->SetNodeId(nodeId);
    KeepSipCall(ctx, message, file, 0);
  }
}

} // namespace sorvane
