#include "parsers/phones/synergy_lite_log_reader.h"

#include "core/text.h"
#include "parsers/parse_state.h"
#include "parsers/sip_log_reader_frame.h"

namespace sorvane {

namespace {

bool OpensSynergyLiteBlock(std::string_view line) {
  return FindNoCase(line, "JAVA-sipio-") != npos;
}

// A numbered console record: its number, a blank, its level in capitals, a
// blank, and later on the line the "JAVA-" that ends the prefix.
bool ContinuesSynergyLiteMessage(std::string_view line, std::string_view& rest) {
  size_t i = 0;
  while (i < line.size() && IsDigit(line[i]))
    ++i;
  if (i == 0 || i >= line.size() || line[i] != ' ')
    return false;
  const size_t level = ++i;
  while (i < line.size() && line[i] >= 'A' && line[i] <= 'Z')
    ++i;
  if (i == level || i >= line.size() || line[i] != ' ')
    return false;
  static constexpr std::string_view kJava = "JAVA-";
  const size_t java = line.find(kJava, i);
  if (java == npos)
    return false;
  rest = line.substr(java + kJava.size());
  return true;
}

constexpr SipLogBlockFormat kSynergyLiteLog{OpensSynergyLiteBlock, kSynergyLiteAddressMarker,
                                            ContinuesSynergyLiteMessage};

} // namespace

void ParseSynergyLiteTraceFile(const ParseContext& ctx, ArrayIterator& lines,
                               const SourceFileRef& file, const MessagesToRead&) {
  LogLineCursor cursor(lines, ctx.state.linesProcessed);
  ReadSipLogBlocks(ctx, cursor, file, kSynergyLiteLog);
}

} // namespace sorvane
