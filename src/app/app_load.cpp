#include "app/app.h"

#include "core/file_io.h"
#include "input/folder_walk.h"
#include "load/load_driver.h"
#include "load/load_host.h"
#include "load/trace_kind_detector.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvane {

namespace {

// After a replacing load the replaced load's memory is free; the C library
// would keep much of it (between the new load's blocks) for itself. It goes
// back to the system instead, so that a session of loads does not grow.
void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

} // namespace

LoadContext App::LoadContextNow() {
  return LoadContext{ReaderContext(), traceReaders, loadHost, loadInProgress, SortWithTimezone()};
}

std::optional<arrayIterator> App::DetermineFileType(const std::filesystem::path& file,
                                                    int64_t& kind) {
  DetectedFile detected = DetectTraceKind(debugLog, file);
  if (!detected.error.empty() && loadHost)
    loadHost->ShowMessage(detected.error);
  kind = detected.kind;
  return std::move(detected.lines);
}

int64_t App::ParseFile(const SourceFileRef& file, const messagesToRead& switches,
                       arrayIterator* lines, int64_t kind) {
  return ParseOneFile(LoadContextNow(), file, switches, lines, kind);
}

void App::ParseFiles(const std::vector<std::filesystem::path>& files, bool clearFirst) {
  LoadPlan plan;
  plan.files = files;
  plan.clearFirst = clearFirst;
  plan.parallel = parallelLoads;
  RunLoad(LoadContextNow(), plan);
  if (clearFirst)
    GiveBackFreedMemory();
}

void App::DoFileOpenFolder(const std::filesystem::path& folder, const FolderLoadOptions& options) {
  LoadPlan plan;
  plan.files = GenerateFileListRecurse(folder, options.filterName, options.searchSubfolders, 0);
  plan.clearFirst = true;
  plan.switches = options.switches;
  plan.fromFolder = true;
  plan.parallel = parallelLoads;
  plan.folderName = PathToUtf8(folder.filename());
  if (plan.folderName.empty())
    plan.folderName = PathToUtf8(folder.parent_path().filename());
  RunLoad(LoadContextNow(), plan);
  GiveBackFreedMemory();
}

} // namespace sorvane
