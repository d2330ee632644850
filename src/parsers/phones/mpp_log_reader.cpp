#include "parsers/phones/mpp_log_reader.h"

#include "core/debug_log.h"
#include "core/needle_set.h"
#include "core/regex.h"
#include "core/text.h"
#include "parsers/parse_state.h"
#include "parsers/sip_log_reader_frame.h"

namespace sorvane {

namespace {

constexpr std::string_view kContinuation = ") voice-";

bool IsSendLine(std::string_view line) {
  return FindNoCase(line, kMppSendMarker) != npos;
}

// A body line added to the text: "^M" cut, a wrapped line joined on.
void AppendBodyLine(std::string& text, std::string_view line) {
  if (!IsBlankLine(line) && EndsWithNoCase(line, "^M"))
    line.remove_suffix(2);
  const size_t wrapped = line.find(kContinuation);
  if (wrapped != std::string_view::npos) {
    text.append(line.substr(wrapped + kContinuation.size()));
    return;
  }
  text.append(kLineJoin).append(line);
}

} // namespace

namespace {

// What the markers a line holds tell: a block opens there, or the block
// being read ends there.
enum BlockMarker : uint64_t { kOpensBlock = 1, kEndsBlock = 2 };

// The markers `line` holds, found in one pass (the openings in any letter
// case); the pass may stop once it has found one of `enough`.
uint64_t BlockMarkers(std::string_view line, uint64_t enough) {
  static const NeedleSet markers{
      {.text = kMppSendMarker, .ignoreCase = true, .meaning = kOpensBlock},
      {.text = kMppRecvMarker, .ignoreCase = true, .meaning = kOpensBlock},
      {.text = kEndOfSipMessage, .meaning = kEndsBlock}};
  return markers.FindAll(line, enough);
}

} // namespace

bool OpensMppBlock(std::string_view line) {
  return (BlockMarkers(line, kOpensBlock) & kOpensBlock) != 0;
}

std::string FindMppPhoneIpAddress(ArrayIterator& lines, DebugLog& log) {
  static const Regex tlsVia(R"(SIP/2.0/TLS (.*):(\d*);branch=)");
  Match m;
  std::string_view line;
  bool haveLine = false;
  while (haveLine || !lines.eof()) {
    if (!haveLine)
      line = lines.ReadLine();
    haveLine = false;
    if (!IsSendLine(line) || lines.eof())
      continue;
    const std::string_view next = lines.ReadLine();
    if (next.find("SIP/2.0/TLS ") != std::string_view::npos && tlsVia.Search(next, m)) {
      std::string address(m.Group(1));
      log.Append("Found IP Address for MPP Phone = " + address);
      return address;
    }
    // The line searched may itself be the next message sent.
    line = next;
    haveLine = true;
  }
  return {};
}

void ParseSynergyLiteMppTraceFile(const ParseContext& ctx, ArrayIterator& lines,
                                  const SourceFileRef& file, std::string_view phoneAddress) {
  LogLineCursor cursor(lines, ctx.state.linesProcessed);
  std::string lastNodeId;
  std::string deviceFound;
  std::string text;
  while (cursor.HasLine()) {
    cursor.Passed();
    const std::string_view start = cursor.TakeLine();
    if (!OpensMppBlock(start))
      continue;
    const int64_t startLine = cursor.LineNumber();
    const bool namesDevice = start.find("sipio-") != std::string_view::npos;
    text.assign(start);
    while (cursor.HasLine()) {
      const std::string_view line = cursor.TakeLine();
      // The end marker counts first.
      const uint64_t markers = BlockMarkers(line, kEndsBlock);
      if (markers & kEndsBlock)
        break;
      if (markers & kOpensBlock) {
        cursor.PushBack();
        break;
      }
      AppendBodyLine(text, line);
    }
    std::string_view address = phoneAddress;
    if (namesDevice) {
      while (cursor.HasLine()) {
        const std::string_view line = cursor.TakeLine();
        if (line.find("JAVA-[[MESSAGE_1.0]]:") != std::string_view::npos) {
          if (const auto found = BracketedAddress(line))
            deviceFound.assign(*found);
          break;
        }
        if (OpensMppBlock(line)) {
          cursor.PushBack();
          break;
        }
      }
      if (deviceFound.empty())
        deviceFound.assign(phoneAddress);
      address = deviceFound;
    }
    AddSipLogMessage(ctx, MakeSipLogMessage(ctx, text, address), file, startLine, lastNodeId);
  }
  LogDoneParsing(ctx);
}

void ParseMppPhoneLog(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                      const MessagesToRead&) {
  const std::string phoneAddress = FindMppPhoneIpAddress(lines, ctx.debugLog);
  lines.Reset();
  ParseSynergyLiteMppTraceFile(ctx, lines, file, phoneAddress);
}

} // namespace sorvane
