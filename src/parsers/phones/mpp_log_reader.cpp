#include "parsers/phones/mpp_log_reader.h"

#include <bit>

#include "core/byte_scan.h"
#include "core/debug_log.h"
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

// A body line added to the text: "^M" cut, a wrapped line (one whose first
// continuation marker is at `wrapped`) joined on.
void AppendBodyLine(std::string& text, std::string_view line, size_t wrapped) {
  // The marker ends in '-', so it never reaches into a "^M" cut from the end.
  if (line.size() >= 2 && line[line.size() - 2] == '^' && ToLowerAscii(line.back()) == 'm')
    line.remove_suffix(2);
  if (wrapped != npos) {
    text.append(line.substr(wrapped + kContinuation.size()));
    return;
  }
  text.append(kLineJoin).append(line);
}

// Whether `marker` stands in `line` at `at` (letter case ignored or not).
bool MarkerAt(std::string_view line, size_t at, std::string_view marker, bool ignoreCase) {
  if (at > line.size() || line.size() - at < marker.size())
    return false;
  const std::string_view there = line.substr(at, marker.size());
  return ignoreCase ? EqualsNoCase(there, marker) : there == marker;
}

// Every opening holds "==", the end marker "::", the continuation ") ": a
// line is searched for those pairs first, 16 at a time where the processor
// compares 16 bytes at once, and each pair found is tried as the start of
// its marker.

// Adds to `m` the marker that may start at the pair at `i`.
void TakeMarkerAt(std::string_view line, size_t i, MppLineMarkers& m) {
  // The first "==" of an opening is 7 bytes in when it sends, 8 when it receives.
  if (line[i] == '=') {
    m.opens = m.opens || (i >= 7 && MarkerAt(line, i - 7, kMppSendMarker, true)) ||
              (i >= 8 && MarkerAt(line, i - 8, kMppRecvMarker, true));
  } else if (line[i] == ':') {
    m.ends = m.ends || MarkerAt(line, i, kEndOfSipMessage, false);
  } else if (m.continuation == npos && line.size() - i >= kContinuation.size() &&
             line[i + 2] == 'v' && MarkerAt(line, i, kContinuation, false)) {
    m.continuation = i;
  }
}

#if defined(SORVANE_BYTE_SCAN_SSE2)
// Bit j set where the pair at p + j may start a marker, for j in [0, 16);
// p[0] to p[16] are read.
unsigned MarkerPairs(const char* p) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i twice =
      _mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_or_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('=')),
                                                       _mm_cmpeq_epi8(a, _mm_set1_epi8(':'))));
  const __m128i paren =
      _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(')')), _mm_cmpeq_epi8(b, _mm_set1_epi8(' ')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(twice, paren)));
}
#endif

} // namespace

MppLineMarkers ReadMppLineMarkers(std::string_view line) {
  MppLineMarkers m;
  const size_t n = line.size();
  if (n < kMppSendMarker.size()) {
    // Too short for the openings and the end marker.
    for (size_t i = 0; i + kContinuation.size() <= n && m.continuation == npos; ++i)
      if (line[i] == ')')
        TakeMarkerAt(line, i, m);
    return m;
  }
  size_t i = 0;
#if defined(SORVANE_BYTE_SCAN_SSE2)
  // Blocks of 16 pairs, then the block that ends with the line, less the
  // pairs seen already.
  const auto take = [&](size_t at, unsigned pairs) {
    for (; pairs; pairs &= pairs - 1)
      TakeMarkerAt(line, at + static_cast<size_t>(std::countr_zero(pairs)), m);
  };
  for (; n - i > 16; i += 16)
    take(i, MarkerPairs(line.data() + i));
  if (i < n - 1) {
    const size_t at = n - 17;
    take(at, MarkerPairs(line.data() + at) & (~0u << (i - at)));
  }
#else
  for (; i + 1 < n; ++i) {
    const char a = line[i], b = line[i + 1];
    if ((a == b && (a == '=' || a == ':')) || (a == ')' && b == ' '))
      TakeMarkerAt(line, i, m);
  }
#endif
  return m;
}

bool OpensMppBlock(std::string_view line) {
  return ReadMppLineMarkers(line).opens;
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
      const MppLineMarkers markers = ReadMppLineMarkers(line);
      if (markers.ends)
        break;
      if (markers.opens) {
        cursor.PushBack();
        break;
      }
      AppendBodyLine(text, line, markers.continuation);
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
