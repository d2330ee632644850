// Loads trace files and folders the way File > Open does (a clearing load,
// no windows) and prints one JSON object with what the load found, its wall
// time and the peak resident memory of the process:
//
//   {"files":[{"path":"...","kind":1}],"messages":N,"byType":{"Q931":N,...},
//    "calls":N,"lines":N,"seconds":S,"peakRssMB":M,"arenaMB":A}
//
// "arenaMB" is what the message arenas alive at the end took from the
// system (objects, their texts and records; not all of it need be resident).
// Scripts read this output; keep its keys and their order stable.
//
// --sequential reads the files one after another instead of on worker threads.
//
// --repeat N loads the same files N times, each load replacing the one before
// as File > Open does, and adds after "seconds" the peak and the resident
// memory after the first load and after the last, and (Linux) the peak of
// each load on its own, the first included:
//   "repeats":N,"firstPeakRssMB":M,"firstRssMB":M,"lastPeakRssMB":M,"lastRssMB":M,
//   "loadPeakRssMB":[M,...]
// (the counts and the exports are those of the last load).
//
// --summary FILE and --detail FILE also write the main window's two exports
// of the loaded messages (every message, no filter), as its buttons do.
//
// --filters FILE (a filter-set file, its lines enabled) and --search TEXT run
// the main window's filter pass after the load, with the check boxes as the
// window starts; the exports then hold the shown messages, and the JSON gains
// "shown" and "filterSeconds" before "peakRssMB".
//
// A file that cannot be read is told on stderr, as the load tells it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/message.h"
#include "core/message_arena.h"
#include "filter/filter_pass.h"
#include "filter/filter_set_file.h"
#include "input/folder_walk.h"
#include "load/trace_kind_detector.h"
#include "views/main/message_list_export.h"
#include "views/main/message_row_cells.h"

#ifdef _WIN32
#include <psapi.h>
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace {

// Peak resident memory of this process so far, in MB.
double PeakRssMb() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    return 0;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0)
    return 0;
#ifdef __APPLE__
  return static_cast<double>(usage.ru_maxrss) / (1024.0 * 1024.0); // bytes
#else
  return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes
#endif
#endif
}

// Resident memory of this process now, in MB.
double RssMb() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    return 0;
  return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
#else
  // Linux: "VmRSS:  N kB" in the process's status; elsewhere unknown (0).
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0)
      return static_cast<double>(std::strtoll(line.c_str() + 6, nullptr, 10)) / 1024.0;
  }
  return 0;
#endif
}

// Starts a new peak count (Linux): the peak that LoadPeakRssMb tells is
// that since this call. False where the system cannot.
bool RestartPeak() {
#if defined(__linux__)
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
#else
  return false;
#endif
}

// The peak resident memory since the last RestartPeak, in MB; 0 when unknown.
double LoadPeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return static_cast<double>(std::strtoll(line.c_str() + 6, nullptr, 10)) / 1024.0;
  }
  return 0;
}

double Rounded(double v, double scale) {
  return static_cast<double>(static_cast<int64_t>(v * scale + 0.5)) / scale;
}

} // namespace

int main(int argc, char** argv) {
  using namespace sorvane;
  namespace fs = std::filesystem;
  const char* usage =
      "usage: sorvane-load [--sequential] [--repeat N] [--summary FILE] [--detail FILE]\n"
      "                    [--filters FILE] [--search TEXT] FILE_OR_FOLDER...\n"
      "Loads the trace files and folders as File > Open does and prints one JSON object:\n"
      "the files and their kinds, the messages by type, calls, lines, seconds, peak memory.\n"
      "  --sequential     read the files one after another, not on worker threads\n"
      "  --repeat N       load the files N times, each load replacing the one before,\n"
      "                   and tell the memory after the first and after the last\n"
      "  --summary FILE   also write the main window's summary export\n"
      "  --detail FILE    also write the main window's detail export\n"
      "  --filters FILE   run the filter pass with the lines of a filter-set file\n"
      "  --search TEXT    run the filter pass with a search text\n"
      "  --help           show this text\n";
  fs::path summaryPath, detailPath, filtersPath;
  std::string searchText;
  bool search = false;
  std::vector<fs::path> args;
  bool sequential = false;
  long repeats = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", usage);
      return 0;
    }
    if (arg == "--sequential")
      sequential = true;
    else if ((arg == "--summary" || arg == "--detail") && i + 1 < argc)
      (arg == "--summary" ? summaryPath : detailPath) = argv[++i];
    else if (arg == "--repeat" && i + 1 < argc) {
      char* end = nullptr;
      repeats = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || repeats < 1) {
        std::fprintf(stderr, "sorvane-load: --repeat wants a count of 1 or more\n%s", usage);
        return 2;
      }
    } else if (arg == "--filters" && i + 1 < argc)
      filtersPath = argv[++i];
    else if (arg == "--search" && i + 1 < argc)
      searchText = argv[++i], search = true;
    else if (arg.starts_with("--")) {
      std::fprintf(stderr, "sorvane-load: unknown option or missing value: %s\n%s", arg.c_str(),
                   usage);
      return 2;
    } else
      args.emplace_back(arg);
  }
  if (args.empty()) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }

  App app;
  app.parallelLoads = !sequential;
  std::vector<fs::path> files;
  for (const fs::path& arg : args) {
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      for (fs::path& f :
           GenerateFileListRecurse(arg, kFolderFilterNames[4], true, 0, &app.debugLog))
        files.push_back(std::move(f));
    } else {
      files.push_back(arg);
    }
  }

  ActiveFilterList lines;
  if (!filtersPath.empty()) {
    std::string error;
    if (!LoadFilterSet(filtersPath, lines, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }

  nlohmann::ordered_json out;
  out["files"] = nlohmann::ordered_json::array();
  // The kinds first, on their own, so that the timed load is the load alone.
  for (const fs::path& f : files) {
    const DetectedFile detected = DetectTraceKind(app.debugLog, f);
    if (!detected.error.empty())
      std::fprintf(stderr, "%s\n", detected.error.c_str());
    out["files"].push_back({{"path", f.string()}, {"kind", detected.kind}});
  }

  const bool peakPerLoad = repeats > 0 && RestartPeak();
  std::vector<double> loadPeaks;
  const auto start = std::chrono::steady_clock::now();
  app.ParseFiles(files, true);
  const auto end = std::chrono::steady_clock::now();
  // The peak as the system last counted it may lag the resident memory now.
  const double firstRss = RssMb(), firstPeak = std::max(PeakRssMb(), firstRss);
  if (peakPerLoad)
    loadPeaks.push_back(std::max(LoadPeakRssMb(), firstRss));
  for (long i = 1; i < repeats; ++i) {
    if (peakPerLoad)
      RestartPeak();
    app.ParseFiles(files, true);
    if (peakPerLoad)
      loadPeaks.push_back(std::max(LoadPeakRssMb(), RssMb()));
  }

  struct TypeKey {
    const char* name;
    int64_t type;
  };
  static constexpr TypeKey kTypes[] = {
      {"Q931", kMsgTypeQ931}, {"H225", kMsgTypeH225}, {"H245", kMsgTypeH245},
      {"SCCP", kMsgTypeSCCP}, {"MGCP", kMsgTypeMGCP}, {"MGCPBackhaul", kMsgTypeMGCPBackhaul},
      {"SIP", kMsgTypeSIP},
  };
  int64_t counts[16] = {};
  int64_t messages = 0;
  if (app.state.msgList) {
    messages = app.state.msgList->GetNumMessages();
    for (int64_t i = 0; i < messages; ++i) {
      const MessagePtr& m = app.state.msgList->At(static_cast<size_t>(i));
      const int64_t type = m ? m->GetMsgType() : 0;
      if (type >= 0 && type < 16)
        ++counts[type];
    }
  }
  out["messages"] = messages;
  nlohmann::ordered_json byType = nlohmann::ordered_json::object();
  for (const TypeKey& t : kTypes)
    byType[t.name] = counts[t.type];
  out["byType"] = byType;
  out["calls"] = app.state.parseCallList ? app.state.parseCallList->GetNumCalls() : 0;
  out["lines"] = app.state.linesProcessed;
  out["seconds"] = Rounded(std::chrono::duration<double>(end - start).count(), 1000.0);
  if (repeats > 0) {
    out["repeats"] = repeats;
    out["firstPeakRssMB"] = Rounded(firstPeak, 10.0);
    out["firstRssMB"] = Rounded(firstRss, 10.0);
    const double lastRss = RssMb();
    out["lastPeakRssMB"] = Rounded(std::max(PeakRssMb(), lastRss), 10.0);
    out["lastRssMB"] = Rounded(lastRss, 10.0);
    if (peakPerLoad) {
      out["loadPeakRssMB"] = nlohmann::ordered_json::array();
      for (double peak : loadPeaks)
        out["loadPeakRssMB"].push_back(Rounded(peak, 10.0));
    }
  }
  // The window's pass: what the rows would show.
  std::shared_ptr<MessageList> shown = app.state.msgList;
  if ((!filtersPath.empty() || search) && shown) {
    FilterPassSettings settings;
    for (const FilterDataPtr& line : lines.GetAll())
      settings.lines.push_back(*line);
    settings.useFilterText = search && !searchText.empty();
    settings.filterText = searchText;
    FilterPass pass;
    const auto passStart = std::chrono::steady_clock::now();
    shown = pass.Run(settings, *app.state.msgList, &app.state.sip.sipSessionData);
    const auto passEnd = std::chrono::steady_clock::now();
    out["shown"] = shown->GetNumMessages();
    out["filterSeconds"] =
        Rounded(std::chrono::duration<double>(passEnd - passStart).count(), 1000.0);
  }
  out["peakRssMB"] = Rounded(PeakRssMb(), 10.0);
  out["arenaMB"] =
      Rounded(static_cast<double>(MessageArena::LiveBytesReserved()) / (1 << 20), 10.0);
  // A file name need not be UTF-8: its ill-formed bytes are printed as U+FFFD.
  std::printf("%s\n",
              out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());

  // The exports, from the same cell texts and decodes as the window's.
  class LoadedRows : public MessageListExport::RowSource {
  public:
    explicit LoadedRows(const MessageList* list) : list_(list) {}
    int64_t RowCount() const override { return list_ ? list_->GetNumMessages() : 0; }
    std::string CellText(int64_t row, int column) const override {
      const MessagePtr& m = list_->At(static_cast<size_t>(row));
      return m ? MessageRowCells::CellText(*m, column) : std::string();
    }

  private:
    const MessageList* list_;
  };
  const LoadedRows rows(shown.get());
  int status = 0;
  auto write = [&](const fs::path& path, const std::string& text) {
    std::string error;
    if (!MessageListExport::WriteFileAtomically(path, text, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    }
  };
  if (!summaryPath.empty())
    write(summaryPath, MessageListExport::BuildSummary(rows));
  if (!detailPath.empty())
    write(detailPath,
          shown ? MessageListExport::BuildDetails(*shown, rows.RowCount()) : std::string());
  return status;
}
