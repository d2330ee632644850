/*
 * Reads the log through the shared block reader, supplying only the block-opening test and the
 * address marker.
 */
#include "parsers/clients/csf_log_reader.h"

#include "core/text.h"
#include "parsers/parse_state.h"
#include "parsers/sip_log_reader_frame.h"

namespace sorvane {

namespace {

// The marker matches in any case, the end text only as written; a line holding both opens no
// block.
bool OpensCsfBlock(std::string_view line) {
  return FindNoCase(line, kCsfBlockMarker) != npos &&
         line.find(kEndOfSipMessage) == std::string_view::npos;
}

constexpr SipLogBlockFormat kCsfLog{OpensCsfBlock, "[[MESSAGE_1.0]]:"};

} // namespace

void ParseCsfTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead&) {
  LogLineCursor cursor(lines, ctx.state.linesProcessed, ctx.callingEnvironment);
  ReadSipLogBlocks(ctx, cursor, file, kCsfLog);
}

} // namespace sorvane
