// qsigtool's entry and line protocol: one hex line in, the framed Facility
// dump out, until "quit" or the end of the input.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::qsigtool {

inline constexpr std::string_view kPrompt = "Enter Hex String>";
inline constexpr std::string_view kBeginFrame = "===== BEGIN DECODE =====\n";
inline constexpr std::string_view kEndFrame = "===== END DECODE =====\n";
inline constexpr std::string_view kUsage =
    "qsigtool Usage: Enter a hex string or do not enter any parameters for interactive mode.";

inline constexpr size_t kOctetBufferSize = 4096;
inline constexpr uint64_t kMaxDecodedOctets = 4094;
using OctetBuffer = std::array<uint8_t, kOctetBufferSize>;

// Reads the hex pairs of `text` (white space dropped, an odd last digit
// ignored) into `buffer` and returns how many pairs the line holds; octets
// past the buffer's end are counted but not stored.
uint64_t ParseHexLine(std::string_view text, OctetBuffer& buffer);

// The Facility dump of a hex line; empty outside the decode range.
std::string DecodeHexLine(std::string_view text);

// The answer to one request: the frame lines around the dump.
void AnswerRequest(std::string_view line, std::string& out);

// Interactive mode over the streams; returns the exit status.
int RunInteractive(std::istream& in, std::ostream& out);

// The program: `args` excludes the program's own name.
int RunQsigtool(const std::vector<std::string>& args, std::istream& in, std::ostream& out);

} // namespace sorvane::qsigtool
