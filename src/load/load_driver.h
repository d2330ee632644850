// The road of one load: the files in, through kind detection and the readers,
// the passes that need every file, and the hand-over to the windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/message_kinds.h"
#include "input/array_iterator.h"
#include "input/folder_walk.h"
#include "load/trace_reader_registry.h"
#include "parsers/parse_state.h"

namespace sorvane {

class LoadHost;

// The choices of the Open Folder selection dialog.
struct FolderLoadOptions {
  std::string filterName{kFolderFilterNames[0]};
  bool searchSubfolders = true;
  MessagesToRead switches = MessagesToRead::All();
};

// One load as the two roads (a list of files, a folder) describe it.
struct LoadPlan {
  std::vector<std::filesystem::path> files;
  bool clearFirst = true;
  MessagesToRead switches = MessagesToRead::All();
  // CSF client logs and Webex App logs wait until every other file is read.
  bool deferClientLogs = true;
  // Set for a folder load: named in the progress texts and the empty-result message.
  std::string folderName;
  bool fromFolder = false;
  // Files whose reader allows it are read on worker threads, each into its
  // own parse state, and merged in file order: the same result as reading
  // them one after another (which a single file, or this switch off, does).
  bool parallel = true;
  // Bytes of a piece when a large file is read in pieces on workers; 0: the
  // usual size (tests make it small).
  uint64_t pieceBytes = 0;
  // Bytes up to which small files are read together as one task; 0: the
  // usual (tests make it small).
  uint64_t batchBytes = 0;
  // Messages from which a file read on a worker merges its stores on a few
  // threads at once; 0: the usual count (tests make it small).
  int64_t mergeApartFrom = 0;
};

// What a load works on: the readers' context (the parse state, pick lists,
// log), the reader table, the windows' side (none: loads run without
// windows) and the flag that refuses a second load inside a load.
struct LoadContext {
  ParseContext parse;
  const TraceReaderTable& readers;
  LoadHost* host = nullptr;
  bool& loadInProgress;
  bool sortWithTimezone = true;
};

// Runs the reader of `kind` on one file; gives the kind back. Kinds without
// a reader yet have their lines counted and logged.
int64_t ParseOneFile(const LoadContext& lc, const SourceFileRef& file,
                     const MessagesToRead& switches, ArrayIterator* lines, int64_t kind);

// Runs a load on the calling (GUI) thread. A clearing load keeps the previous
// load until it has a result: when nothing is found the previous state is
// put back and the windows are left as they were. Refused while another load
// runs (the windows' events run during a load).
void RunLoad(const LoadContext& lc, const LoadPlan& plan);

inline constexpr const char* kNoMessagesInFilesText =
    "No known messages found in files. Is this file from a supported platform and is the "
    "appropriate trace level enabled? If your trace files are in a ZIP file, be sure to extract "
    "the contents of the ZIP file.";

} // namespace sorvane
