#include "load/trace_kind_detector.h"

#include "core/file_io.h"

#include <cstdio>
#include <exception>
#include <string_view>

#include "core/debug_log.h"
#include "core/intake_log.h"
#include "core/text.h"
#include "load/marker_chain.h"

namespace sorvane {

namespace {

struct MagicWords {
  uint32_t w1, w2, w3;
  int64_t kind;
  size_t bytesNeeded;
};

// The first three 32-bit words (most significant byte first) of binary traces.
constexpr MagicWords kMagicWords[] = {
    {184, 528, 0, kTraceIosBinaryEvent, 12},
    {0xD4C3B2A1, 0, 0, kTracePcapLittleEndian, 4},
    {0xA1B2C3D4, 0, 0, kTracePcapBigEndian, 4},
};

// The binary kind by the first twelve bytes; 0 when none. False when the
// file cannot be opened or read.
bool BinaryKind(const std::filesystem::path& file, int64_t& kind) {
  FILE* f = OpenRegularFile(file, nullptr); // a pipe would hold the load up
  if (!f)
    return false;
  unsigned char head[12] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    return false;
  auto word = [&head](size_t at) {
    return static_cast<uint32_t>(head[at]) << 24 | static_cast<uint32_t>(head[at + 1]) << 16 |
           static_cast<uint32_t>(head[at + 2]) << 8 | static_cast<uint32_t>(head[at + 3]);
  };
  const uint32_t w1 = word(0), w2 = word(4), w3 = word(8);
  for (const MagicWords& m : kMagicWords) {
    if (got < m.bytesNeeded || w1 != m.w1)
      continue;
    if (m.bytesNeeded == 12 && (w2 != m.w2 || w3 != m.w3))
      continue;
    kind = m.kind;
    break;
  }
  return true;
}

std::string ReadErrorText(std::string_view name, std::string_view message) {
  std::string text = "Error reading ";
  text.append(name).append(" Error: ").append(message);
  return text;
}

} // namespace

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
      if (!read.error.empty())
        result.error = ReadErrorText(name, read.error);
      LogIntake(log, " Replace Line Endings");
      LogIntake(log, " Pre-parse: Start Reading Messages");
      size_t matchedLine = 0;
      result.kind = MarkerChain::Instance().Scan(*read.store, matchedLine, [&log](int64_t kind) {
        LogIntake(log, MarkerChain::KindLogText(kind));
      });
      if (result.kind == kTraceUnknown && IsCallingEnvironmentName(name)) {
        result.kind = kTraceCallingEnvironment;
        LogIntake(log, MarkerChain::KindLogText(kTraceCallingEnvironment));
      }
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
    failed.kind = kTraceUnreadable;
    failed.error = ReadErrorText(PathToUtf8(file.filename()), e.what());
    return failed;
  }
}

} // namespace sorvane
