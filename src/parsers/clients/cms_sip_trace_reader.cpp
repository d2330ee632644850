/*
 * Binds the MPP opening test and this trace's address marker into one format and leaves the block
 * loop to ReadSipLogBlocks; the message switches are ignored.
 */
#include "parsers/clients/cms_sip_trace_reader.h"

#include "parsers/parse_state.h"
#include "parsers/phones/mpp_log_reader.h"
#include "parsers/sip_log_reader_frame.h"

namespace sorvane {

namespace {

constexpr SipLogBlockFormat kCmsTrace{OpensMppBlock, "JAVA-[[MESSAGE_1.0]]:"};

} // namespace

void ParseCmsSipTrace(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                      const MessagesToRead&) {
  LogLineCursor cursor(lines, ctx.state.linesProcessed);
  ReadSipLogBlocks(ctx, cursor, file, kCmsTrace);
}

} // namespace sorvane
