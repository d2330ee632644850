#include "parsers/phones/synergy_lite_log_reader.h"

#include "core/text.h"
#include "parsers/clients/sip_log_reader_frame.h"
#include "parsers/parse_state.h"

namespace sorvane {

namespace {

bool OpensSynergyLiteBlock(std::string_view line) {
  return FindNoCase(line, "JAVA-sipio-") != npos;
}

constexpr SipLogBlockFormat kSynergyLiteLog{OpensSynergyLiteBlock, "JAVA-[[MESSAGE_1.0]]:"};

} // namespace

void ParseSynergyLiteTraceFile(const ParseContext& ctx, arrayIterator& lines,
                               const SourceFileRef& file, const messagesToRead&) {
  LogLineCursor cursor(lines, ctx.state.linesProcessed);
  ReadSipLogBlocks(ctx, cursor, file, kSynergyLiteLog);
}

} // namespace sorvane
