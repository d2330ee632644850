// Plain-English explanations of single Unified CM trace lines: which process
// wrote the line, what that process does and, for some lines, what the line
// means. The trace-line viewer carries them; no control calls them yet.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

class TraceLineExplanations {
public:
  // A paragraph break: two carriage returns, no line feed.
  static constexpr std::string_view kParagraphBreak = "\r\r";

  // The explanations of every process recognised in the line, then the line.
  static std::string ExplainMessage(std::string_view line);
  static std::string ExplainStationD(std::string_view line);
  static std::string ExplainStationInit(std::string_view line);
  static std::string ExplainSCCPKeepalive(std::string_view line);
  static std::string ExplainCMProcMon(std::string_view line);
  static std::string ExplainMGCPHandler(std::string_view line);
  static std::string ExplainConnectionManager(std::string_view line);
};

} // namespace sorvane
