/*
 * Reads a file and names its kind, cheapest test first. The first bytes are compared with the
 * binary magic words, and a match ends the work without loading the text. Otherwise the file is
 * read into a line store and scanned by the marker chain, with the file name as last resort. The
 * store then moves into the result, so the reader that follows need not read the file again.
 * Failures come back as a kind and an error text, not as an exception.
 */
#include "load/trace_kind_detector.h"

#include "core/file_io.h"

#include <cstdio>
#include <exception>
#include <span>
#include <string_view>

#include "core/debug_log.h"
#include "core/intake_log.h"
#include "core/text.h"
#include "load/marker_chain.h"
#include "parsers/ios/ios_binary_event_reader.h"
#include "parsers/pcap/pcap_reader.h"

namespace sorvane {

namespace {

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
constexpr uint32_t ByteSwapped(uint32_t w) {
  return (w >> 24) | (w >> 8 & 0xFF00) | (w << 8 & 0xFF0000) | (w << 24);
}

// BinaryKind builds its words most significant byte first, so a file written in little-endian
// order shows the magic number reversed.
constexpr uint32_t kPcapLittleEndianWords[] = {ByteSwapped(kPcapMagic)};
constexpr uint32_t kPcapBigEndianWords[] = {kPcapMagic};

struct MagicWords {
  std::span<const uint32_t> words; // the file's first words, most significant byte first
  int64_t kind;
};

// The binary traces by their first words, in the order they are tried.
constexpr MagicWords kMagicWords[] = {
    {kIosBinaryEventHeader, kTraceIosBinaryEvent},
    {kPcapLittleEndianWords, kTracePcapLittleEndian},
    {kPcapBigEndianWords, kTracePcapBigEndian},
};

// The binary kind by the first twelve bytes; 0 when none. False when the
// file cannot be opened or read.
bool BinaryKind(const std::filesystem::path& file, int64_t& kind) {
  // A false return leaves `kind` as it was, and so does a file that fits no row; the caller must
  // set it to kTraceUnknown beforehand.
  FILE* f = OpenRegularFile(file, nullptr); // a pipe would hold the load up
  if (!f)
    return false;
  unsigned char head[12] = {};
  static_assert(kIosBinaryEventHeaderSize <= sizeof head);
  const size_t got = std::fread(head, 1, sizeof head, f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    return false;
  for (const MagicWords& m : kMagicWords) {
    // A file shorter than the row's words cannot match, so the zeros left in `head` are never
    // compared. Three bytes fit no row, and an empty file is simply not binary.
    bool same = got >= 4 * m.words.size();
    for (size_t i = 0; same && i < m.words.size(); ++i) {
      const unsigned char* w = head + 4 * i;
      // Put together by shifts, so the result does not depend on the byte order of the machine.
      same = (static_cast<uint32_t>(w[0]) << 24 | static_cast<uint32_t>(w[1]) << 16 |
              static_cast<uint32_t>(w[2]) << 8 | static_cast<uint32_t>(w[3])) == m.words[i];
    }
    if (same) {
      kind = m.kind;
      break;
    }
  }
  return true;
}

std::string ReadErrorText(std::string_view name, std::string_view message) {
  std::string text = "Error reading ";
  text.append(name).append(" Error: ").append(message);
  return text;
}

} // namespace

// Case is ignored at both ends: "Config.DAT" fits, "config.txt" does not.
bool IsCallingEnvironmentName(std::string_view fileName) {
  return StartsWithNoCase(fileName, "c") && EndsWithNoCase(fileName, ".dat");
}

namespace {

DetectedFile Detect(DebugLog& log, const std::filesystem::path& file,
                    const std::function<void()>& pulse) {
  DetectedFile result;
  const std::string name = PathToUtf8(file.filename());
  std::string line = " *** Pre-Parsing File - Determining File Type for ";
  line.append(name);
  LogIntake(log, line);

  // A failure here is only logged. The kind stays unknown, so the text read below tries the file
  // again and settles whether it is unreadable.
  if (!BinaryKind(file, result.kind)) {
    std::string io = "IOException trying to open binaryFileStream for ";
    io.append(name);
    log.Append(io);
  }

  if (result.kind == kTraceUnknown) {
    LogIntake(log, " Opening File");
    LineStore::ReadResult read = LineStore::ReadFile(file, pulse);
    if (!read.opened) {
      std::string err = " Error opening file. ";
      err.append(name).append(" at path ").append(PathToUtf8(file));
      LogIntake(log, err);
      result.kind = kTraceUnreadable;
      result.error = ReadErrorText(name, read.error);
    } else {
      LogIntake(log, " Reading into Buffer");
      // A read that broke off part way keeps its error but goes on: the lines that did arrive are
      // scanned and handed over.
      if (!read.error.empty())
        result.error = ReadErrorText(name, read.error);
      LogIntake(log, " Replace Line Endings");
      LogIntake(log, " Pre-parse: Start Reading Messages");
      size_t matchedLine = 0;
      // The sink runs for each kind set, so a line that matches both a header and an ordered item
      // writes two log lines, the last one naming the result.
      result.kind = MarkerChain::Instance().Scan(*read.store, matchedLine, [&log](int64_t kind) {
        LogIntake(log, MarkerChain::KindLogText(kind));
      });
      if (result.kind == kTraceUnknown && IsCallingEnvironmentName(name)) {
        result.kind = kTraceCallingEnvironment;
        LogIntake(log, MarkerChain::KindLogText(kTraceCallingEnvironment));
      }
      // Must follow the scan, which still uses the store that is moved away here.
      result.lines.emplace(std::move(read.store));
    }
  }
  LogIntake(log, " Done Pre-scanning file");
  return result;
}

} // namespace

DetectedFile DetectTraceKind(DebugLog& log, const std::filesystem::path& file,
                             const std::function<void()>& pulse) {
  try {
    return Detect(log, file, pulse);
  } catch (const std::exception& e) {
    // Memory for the text, above all: the file is told of and passed over.
    DetectedFile failed;
    // Starts from a fresh result, so no lines or kind from the broken attempt reach the caller.
    failed.kind = kTraceUnreadable;
    failed.error = ReadErrorText(PathToUtf8(file.filename()), e.what());
    return failed;
  }
}

} // namespace sorvane
