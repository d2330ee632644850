/*
 * Reads one event per line and makes a SIP message of each one that ReadCloudProxyEvent reports as
 * SIP. Lines without the marker or "ProtocolEvents" are dropped before any JSON work. An event
 * that cannot be read costs only itself: it is counted, the loop goes on, and one row after the
 * last line reports the total.
 */
#include "parsers/webex/webex_cp_log_reader.h"

#include <exception>
#include <memory>
#include <string>

#include "core/intake_log.h"
#include "core/text.h"
#include "parsers/parse_state.h"
#include "parsers/sip_log_reader_frame.h"
#include "parsers/webex/webex_cp_sip_flavour.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

void ParseWebexCpLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                     const MessagesToRead&) {
  LogLineCursor cursor(lines, ctx.state.linesProcessed);
  // Lives outside the loop because AddSipLogMessage is handed the same string for each message of
  // the file.
  std::string lastNodeId;
  std::string utf8;
  CloudProxySip sip;
  int64_t malformed = 0;
  int64_t firstMalformedLine = 0;
  while (cursor.HasLine()) {
    cursor.Passed();
    const std::string_view line = cursor.TakeLine();
    const size_t marker = line.find(kCloudProxyEventMarker);
    // Only protocol events can carry SIP; the rest are not even parsed.
    if (marker == std::string_view::npos || !ContainsNoCase(line, "ProtocolEvents"))
      continue;
    CloudProxyEvent read = CloudProxyEvent::kMalformed;
    try {
      // Built from what follows the marker; `utf8` is declared outside the loop, so it outlives
      // the view returned here.
      const std::string_view json =
          WellFormedUtf8(line.substr(marker + kCloudProxyEventMarker.size()), utf8);
      read = ReadCloudProxyEvent(json, sip);
      if (read == CloudProxyEvent::kSip) {
        auto message = ctx.state.New<SIPMessage>(
            ctx.debugLog, sip.received ? SipSplitText{.text = sip.text,
                                                      .sourceIp = sip.remoteIp,
                                                      .destinationIp = sip.localIp,
                                                      .epochMsec = sip.epochMsec,
                                                      .rxTx = "RX"}
                                       : SipSplitText{.text = sip.text,
                                                      .sourceIp = sip.localIp,
                                                      .destinationIp = sip.remoteIp,
                                                      .epochMsec = sip.epochMsec,
                                                      .rxTx = "TX"});
        AddSipLogMessage(ctx, std::move(message), file, cursor.LineNumber(), lastNodeId);
      }
    } catch (const std::exception&) {
      // Also reached when making or adding the message throws after the event was read as SIP, so
      // that event counts as malformed too.
      read = CloudProxyEvent::kMalformed;
    }
    if (read == CloudProxyEvent::kMalformed && malformed++ == 0)
      firstMalformedLine = cursor.LineNumber();
  }
  if (malformed > 0)
    LogIntake(ctx.debugLog, " Webex Cloud Proxy log: " + std::to_string(malformed) +
                                " malformed events skipped, the first on line " +
                                std::to_string(firstMalformedLine));
}

} // namespace sorvane
