// Load harness: runs the intake on trace files without windows and prints
// one JSON object with the time, the sizes and the peak memory.
//
//   sorvane_load [--detect-only] <file>...
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "intake/trace_kind_detector.h"

// Times one run over the files named on the command line and reports it as a single JSON line. It
// adds up the file sizes first, then either runs only the kind detection on each file in turn or
// hands the whole list to App::ParseFiles, with one App for the run. Only that second step is
// timed. With no file it prints the usage and returns 2.
int main(int argc, char** argv) {
  bool detectOnly = false;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--detect-only")) {
      detectOnly = true;
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--detect-only] <file>...\n", argv[0]);
    return 2;
  }
  uint64_t bytes = 0;
  for (const auto& f : files) {
    std::error_code ec;
    bytes += std::filesystem::file_size(f, ec);
  }
  sorvane::App app;
  int64_t kind = 0, lines = 0;
  const auto start = std::chrono::steady_clock::now();
  if (detectOnly) {
    for (const auto& f : files) {
      sorvane::DetectedFile d = sorvane::DetectTraceKind(app, f);
      // Overwritten on each pass, so the JSON shows the last file's kind, while lines adds up over
      // the files. A full parse leaves kind at 0.
      kind = d.kind;
      if (d.lines)
        lines += d.lines->LineCount();
    }
  } else {
    app.ParseFiles(files, true);
    lines = app.linesProcessed;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  // ru_maxrss is in KiB on Linux: dividing by 1024 gives MiB, and multiplying by 1024 gives bytes
  // to set against the input size.
  getrusage(RUSAGE_SELF, &usage);
  std::printf("{\"files\": %zu, \"bytes\": %llu, \"seconds\": %.3f, \"mb_per_s\": %.1f, "
              "\"kind\": %lld, \"lines\": %lld, \"messages\": %lld, \"peak_rss_mb\": %.1f, "
              "\"peak_over_input\": %.3f}\n",
              files.size(), static_cast<unsigned long long>(bytes), seconds,
              bytes / 1048576.0 / seconds, static_cast<long long>(kind),
              static_cast<long long>(lines),
              static_cast<long long>(app.msgList ? app.msgList->GetNumMessages() : 0),
              usage.ru_maxrss / 1024.0, usage.ru_maxrss * 1024.0 / static_cast<double>(bytes));
  return 0;
}
