// What the fuzz targets share: a scratch folder of this process for the
// inputs that the code under test reads from a file, and the load road of
// one file without windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/app.h"
#include "core/message.h"
#include "load/load_driver.h"
#include "load/trace_kind_detector.h"
#include "load/trace_reader_registry.h"
#include "views/main/message_row_cells.h"

namespace sorvane::fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process, emptied at exit.
inline const std::filesystem::path& ScratchFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::error_code ec;
      const std::filesystem::path shm = "/dev/shm";
      const std::filesystem::path base =
          std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
      path = base / ("sorvane-fuzz-" + std::to_string(::getpid()));
      std::filesystem::create_directories(path, ec);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

inline std::filesystem::path WriteScratch(const std::string& name, std::string_view bytes) {
  const std::filesystem::path p = ScratchFolder() / name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

// What the windows read of a loaded message: the row's cells and, for the
// first few, the readable report.
inline void ReadMessages(const MessageList& list) {
  const int64_t count = list.GetNumMessages();
  for (int64_t i = 0; i < count && i < 256; ++i) {
    const MessagePtr& m = list.At(static_cast<size_t>(i));
    if (!m)
      continue;
    for (int c = 0; c < MessageRowCells::kColumnCount; ++c)
      (void)MessageRowCells::CellText(*m, c);
    if (i < 16)
      (void)m->Decode(true);
  }
}

// One file through the reader of `kind` (the detected kind when none), then
// the closing passes of a load and what the windows read.
inline void LoadOneFile(const std::filesystem::path& file, std::optional<int64_t> kind) {
  App app;
  app.state = ParseState::Empty(&app.pickLists, &app.debugLog);
  DetectedFile detected = DetectTraceKind(app.debugLog, file);
  const int64_t readKind = kind.value_or(detected.kind);
  const std::optional<TraceReaderEntry> entry = app.traceReaders.Find(readKind);
  if (!entry)
    return;
  ArrayIterator lines;
  if (detected.lines)
    lines = std::move(*detected.lines);
  else if (entry->readsLines) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lines = ArrayIterator::FromText(text);
  }
  const SourceFileRef source =
      std::make_shared<SourceFile>(SourceFile{file.filename().string(), file.string()});
  try {
    app.ParseFile(source, MessagesToRead::All(), &lines, readKind);
  } catch (const std::exception&) {
    // The load reports a reader's exception as the file's failure.
    return;
  }
  const ParseContext ctx = app.ReaderContext();
  for (const PostLoadStep& step : PostLoadSteps())
    if (step.run)
      step.run(ctx);
  app.state.sip.sipSessionData.CorrelateSessionData();
  app.state.msgList->SortByTimestamp(true);
  app.state.h225msgList->SortByTimestamp(true);
  app.state.parseCallList->SortByTimestamp();
  ReadMessages(*app.state.msgList);
}

} // namespace sorvane::fuzz
