// Kind detection of one file and the read of its lines. The first byte's
// lowest bit names the file as a calling-environment file.
#include <cstddef>
#include <cstdint>

#include "core/debug_log.h"
#include "fuzz_util.h"
#include "load/trace_kind_detector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  if (size == 0)
    return 0;
  const char* name = (data[0] & 1) ? "c0001.dat" : "trace.log";
  const auto file = fuzz::WriteScratch(name, fuzz::AsText(data + 1, size - 1));
  DebugLog log;
  DetectedFile detected = DetectTraceKind(log, file);
  if (detected.lines) {
    while (!detected.lines->eof())
      (void)detected.lines->ReadLine();
  }
  (void)IsCallingEnvironmentName(name);
  return 0;
}
