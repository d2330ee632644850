// The application root: preferences, the debug log, the pick lists and
// address descriptions that live for the run of the program, the current
// load's ParseState, and the tables and services the windows share. One App
// lives for the run of the program (the Qt application object owns it);
// readers get a ParseContext built from it, and tests build their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/preferences.h"
#include "app/version.h"
#include "core/debug_log.h"
#include "core/ip_addr_description_map.h"
#include "core/message_kinds.h"
#include "core/message_list.h"
#include "core/pick_lists.h"
#include "input/array_iterator.h"
#include "load/load_driver.h"
#include "load/trace_reader_registry.h"
#include "parsers/parse_state.h"
#include "protocols/q931/qsig_decoder.h"
#include "updater/updater_engine.h"

namespace sorvane {

class LoadHost;

class App {
public:
  App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // --- version record (app/version.h, written by the build) ---
  static constexpr int64_t MajorVersion = kVersionMajor;
  static constexpr int64_t MinorVersion = kVersionMinor;
  static constexpr int64_t BugVersion = kVersionBug;
  static constexpr int64_t NonReleaseVersion = kVersionBuild;
  static constexpr std::string_view ShortVersion = kVersionShort;

  // --- preferences ---
  // The start-up's preference steps: a fresh store loaded from the folder
  // "Sorvane" under `appDataFolder`, every key that is missing or cannot be
  // read given its default in memory (nothing is saved). A file that cannot
  // be read is logged and left as it was; the program runs on the defaults.
  void LoadPreferences(const std::filesystem::path& appDataFolder);
  // The preferences' default offset, "GMTHourOffset:GMTMinuteOffset"; 0 when unset.
  int64_t DefaultUtcOffsetSeconds() const;
  // The preference SortWithTimezone: sort by GMT rather than local time.
  bool SortWithTimezone() const;

  // --- diagnostics ---
  // Appends the text as one row of the debug log, unchanged.
  void LogDebug(std::string_view text) { debugLog.Append(text); }
  // The internal failure report: shows nothing, leaves a row in the log.
  void DebugMsgBox(std::string_view text) { sorvane::DebugMsgBox(&debugLog, text); }

  // --- the current load ---
  // The pick lists outlive every load; the load's state is replaced whole.
  PickLists pickLists;
  ParseState state;
  // Masked-value tokens of the calling-environment files; kept across loads.
  CallingEnvironment callingEnvironment;
  // What a reader gets for one file of a load.
  ParseContext ReaderContext();
  // What a load started now works on.
  LoadContext LoadContextNow();
  // Creates a message list that feeds the pick lists.
  std::shared_ptr<MessageList> NewMessageList() {
    return std::make_shared<MessageList>(&pickLists);
  }

  // --- the qsigtool helper ---
  bool qsigtoolAvailable = false;
  QsigDecoder* qsigDecoder = nullptr;
  // The helper's decode of a Facility element; empty when the helper is not available.
  std::string RunQsigtoolDecode(std::string_view hexLine) {
    return qsigtoolAvailable && qsigDecoder ? qsigDecoder->RunQsigtoolDecode(hexLine)
                                            : std::string();
  }
  // The decoder messages keep: it answers through the helper while it runs.
  QsigDecoder* Qsig() { return &qsigSlot_; }
  std::vector<std::string> cliArgs;

  // --- trace intake (src/load) ---
  // Reads the file and decides its kind (-1 unreadable, 0 unknown); the
  // lines, at the first line, for every file read as text.
  std::optional<ArrayIterator> DetermineFileType(const std::filesystem::path& file, int64_t& kind);
  // Runs the reader of `kind` on the file; gives the kind back.
  int64_t ParseFile(const SourceFileRef& file, const MessagesToRead& switches, ArrayIterator* lines,
                    int64_t kind);
  // One load of the files: replacing the current one, or added to it.
  void ParseFiles(const std::vector<std::filesystem::path>& files, bool clearFirst);
  // The load of a chosen folder with the selection dialog's choices.
  void DoFileOpenFolder(const std::filesystem::path& folder, const FolderLoadOptions& options);
  // The windows' side of a load (none: loads run without windows).
  LoadHost* loadHost = nullptr;
  bool loadInProgress = false;
  // Loads of several files read them on worker threads (off: one after another).
  bool parallelLoads = true;
  // The reader of each trace kind (tests put stand-ins into their own App's table).
  TraceReaderTable traceReaders;

  // Writes the display texts of call times in the records that loads and
  // CDR imports make; none: the fixed form. The program gives the user's
  // locale form; it must outlive every load.
  const CdrTimeFormatter* cdrTimes = nullptr;

  // The main window's address descriptions (aliases). Kept here, for the
  // life of the program, so that the readers reach it without a window.
  IpAddrDescriptionMap deviceAliasList;

  Preferences prefs;
  DebugLog debugLog;
  UpdaterEngine updater;

private:
  // What messages keep for their Facility decodes: answers through the
  // helper while it runs, for as long as the program runs.
  class QsigSlot : public QsigDecoder {
  public:
    explicit QsigSlot(App& app) : app_(app) {}
    std::string RunQsigtoolDecode(std::string_view hexLine) override {
      return app_.RunQsigtoolDecode(hexLine);
    }

  private:
    App& app_;
  };
  QsigSlot qsigSlot_{*this};
};

} // namespace sorvane
