/*
 * Turns requests to open traces into calls of the load code, with a context built afresh for each
 * call. DetermineFileType finds the kind and the lines that ParseFile then takes for one file,
 * while ParseFiles and DoFileOpenFolder fill a plan and run it as one load.
 */
#include "app/app.h"

#include "core/file_io.h"
#include "core/page_buffer.h"
#include "input/folder_walk.h"
#include "load/load_driver.h"
#include "load/load_host.h"
#include "load/trace_kind_detector.h"

namespace sorvane {

LoadContext App::LoadContextNow() {
  return LoadContext{ReaderContext(), traceReaders, loadHost, loadInProgress, SortWithTimezone()};
}

std::optional<ArrayIterator> App::DetermineFileType(const std::filesystem::path& file,
                                                    int64_t& kind) {
  DetectedFile detected = DetectTraceKind(debugLog, file);
  if (!detected.error.empty() && loadHost)
    loadHost->ShowMessage(detected.error);
  kind = detected.kind;
  // The move has to be written out: a member of a local is not moved by a plain return.
  return std::move(detected.lines);
}

int64_t App::ParseFile(const SourceFileRef& file, const MessagesToRead& switches,
                       ArrayIterator* lines, int64_t kind) {
  return ParseOneFile(LoadContextNow(), file, switches, lines, kind);
}

void App::ParseFiles(const std::vector<std::filesystem::path>& files, bool clearFirst) {
  LoadPlan plan;
  plan.files = files;
  plan.clearFirst = clearFirst;
  plan.parallel = parallelLoads;
  RunLoad(LoadContextNow(), plan);
  if (clearFirst)
    ReturnFreedMemory();
}

void App::DoFileOpenFolder(const std::filesystem::path& folder, const FolderLoadOptions& options) {
  LoadPlan plan;
  plan.files =
      GenerateFileListRecurse(folder, options.filterName, options.searchSubfolders, 0, &debugLog);
  plan.clearFirst = true;
  plan.switches = options.switches;
  plan.fromFolder = true;
  plan.parallel = parallelLoads;
  plan.folderName = PathToUtf8(folder.filename());
  // A path ending in a separator has an empty filename: for "/logs/calls/" the parent path is
  // "/logs/calls", which gives "calls".
  if (plan.folderName.empty())
    plan.folderName = PathToUtf8(folder.parent_path().filename());
  RunLoad(LoadContextNow(), plan);
  ReturnFreedMemory();
}

} // namespace sorvane
