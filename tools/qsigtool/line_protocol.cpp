/*
 * Reads hex text and answers with a Facility dump, once for a single argument or in a prompt loop.
 * A line goes through ParseHexLine into a fixed buffer and on to DecodeFacilityIe; the loop has
 * AnswerRequest frame the resulting text, while the single-argument path writes it bare.
 */
#include "line_protocol.h"

#include <istream>
#include <ostream>

#include "facility_walk.h"

namespace sorvane::qsigtool {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// A pair is read as far as its characters are hex digits: "4G" is 4, "G4" 0.
uint8_t PairValue(char high, char low) {
  const int h = HexDigit(high);
  if (h < 0)
    return 0;
  const int l = HexDigit(low);
  return static_cast<uint8_t>(l < 0 ? h : h * 16 + l);
}

} // namespace

uint64_t ParseHexLine(std::string_view text, OctetBuffer& buffer) {
  uint64_t count = 0;
  char high = 0;
  bool haveHigh = false;
  for (const char c : text) {
    if (IsBlank(c))
      continue;
    if (!haveHigh) {
      // A half-read pair survives blanks, so "1 C" gives the same octet as "1C".
      high = c;
      haveHigh = true;
      continue;
    }
    if (count < buffer.size())
      buffer[count] = PairValue(high, c);
    ++count;
    haveHigh = false;
  }
  return count;
}

std::string DecodeHexLine(std::string_view text) {
  OctetBuffer buffer{};
  const uint64_t count = ParseHexLine(text, buffer);
  std::string out;
  // A line over the limit is not decoded in part but left out. The limit lies below the buffer
  // size, so an accepted line was stored whole.
  if (count >= 1 && count <= kMaxDecodedOctets)
    DecodeFacilityIe(buffer.data(), static_cast<int64_t>(count), out);
  return out;
}

void AnswerRequest(std::string_view line, std::string& out) {
  out.append(kBeginFrame);
  out.append(DecodeHexLine(line));
  out.append(kEndFrame);
}

int RunInteractive(std::istream& in, std::ostream& out) {
  std::string line;
  std::string answer;
  for (;;) {
    // This flush also sends out the answer of the previous round.
    out << kPrompt << std::flush;
    if (!std::getline(in, line))
      return 0;
    // Lets "quit" match when lines end in CR LF.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line == "quit")
      return 0;
    answer.clear();
    AnswerRequest(line, answer);
    out << answer;
  }
}

int RunQsigtool(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  if (args.empty())
    return RunInteractive(in, out);
  if (args.size() == 1) {
    out << DecodeHexLine(args[0]) << std::flush;
  } else {
    out << kUsage << std::flush;
  }
  return 0;
}

} // namespace sorvane::qsigtool
