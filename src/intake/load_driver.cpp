/*
 * Runs a load of trace files from start to end. RunLoad lets one load in at a time and hands the
 * plan to a Load object, whose Run detects each file's kind, has App::ParseFile read it into the
 * lists and maps held by App, then sorts them. A load that found something goes to the host's
 * target; one that found nothing puts back the state ParseStateBackup took at the start. While
 * files are read, an event pump lets the host handle its events. The App methods at the end build
 * the plans or serve single files.
 */
#include "intake/load_driver.h"

#include <exception>
#include <memory>
#include <utility>

#include "app/app.h"
#include "core/file_io.h"
#include "intake/event_pump.h"
#include "intake/intake_log.h"
#include "intake/load_host.h"
#include "intake/marker_chain.h"
#include "intake/time_remaining.h"
#include "intake/trace_kind_detector.h"
#include "intake/trace_reader_registry.h"

namespace sorvane {

namespace {

// Swallows the progress calls, so the load code needs no test for a missing window.
class NullProgress : public ProgressSink {
public:
  void SetTextLine1(std::string_view) override {}
  void SetTextLine2(std::string_view) override {}
  void SetProgressMaximum(int64_t) override {}
  void SetProgressValue(int64_t) override {}
  void SetTimeRemainingText(std::string_view) override {}
  void Show() override {}
  void Refresh() override {}
  void Close() override {}
};

// Loads without windows (command-line tools, tests without a host).
class NullLoadHost : public LoadHost {
public:
  ProgressSink& Progress() override { return progress_; }
  LoadTarget* Target() override { return nullptr; }
  void ShowMessage(std::string_view) override {}
  void YieldEvents() override {}

private:
  NullProgress progress_;
};

// The fallback host is one static object shared by all callers, which works because it keeps no
// state. Its null Target() makes the load leave its results in App.
LoadHost& HostOf(App& app) {
  static NullLoadHost none;
  return app.loadHost ? *app.loadHost : none;
}

std::string LinesProcessedText(int64_t lines) {
  return "Lines Processed: " + std::to_string(lines);
}

std::string ErrorReadingText(std::string_view name, std::string_view message) {
  std::string text = "Error reading ";
  text.append(name).append(" Error: ").append(message);
  return text;
}

// The parse state a clearing load replaces, kept until the load has a result.
class ParseStateBackup {
public:
  // Each shared object in App is exchanged for a fresh one, not cleared in place, so the old
  // contents survive for RestoreTo. App ends up as if nothing had been loaded, except for the
  // temporary IOS CDR data when the flag is false.
  void TakeFrom(App& app, bool withTempIosCdrData) {
    taken_ = true;
    withTempIos_ = withTempIosCdrData;
    msgList_ = std::exchange(app.msgList, app.NewMessageList());
    h225msgList_ = std::exchange(app.h225msgList, app.NewMessageList());
    parseCallList_ = std::exchange(app.parseCallList, std::make_shared<CallList>());
    pending_ =
        std::exchange(app.pendingMGCPTransactions, std::make_shared<PendingTransactionList>());
    found_ = std::exchange(app.messageTypesFound, std::make_shared<containsMessageType>());
    // withTempIos_ must be set before this call, since SwapMaps reads it. The maps in the backup
    // are still empty here, so the swap leaves App with empty ones.
    SwapMaps(app);
    iosGuidList_ = std::exchange(app.iosGuidList, std::make_shared<IosGuidList>());
    linesProcessed_ = std::exchange(app.linesProcessed, 0);
  }

  // The load found nothing: the previous load comes back whole.
  void RestoreTo(App& app) {
    // A load that adds to the earlier one took no backup; its App state is left as it is.
    if (!taken_)
      return;
    app.msgList = std::move(msgList_);
    app.h225msgList = std::move(h225msgList_);
    app.parseCallList = std::move(parseCallList_);
    app.pendingMGCPTransactions = std::move(pending_);
    app.messageTypesFound = std::move(found_);
    // The same swap a second time brings the old maps back; what the failed load collected moves
    // into the backup and goes away with it.
    SwapMaps(app);
    app.iosGuidList = std::move(iosGuidList_);
    app.linesProcessed = linesProcessed_;
    taken_ = false;
  }

  // The load has a result: the old message list is emptied.
  void Drop() {
    if (!taken_)
      return;
    // The list is shared, so emptying it reaches everyone who still holds it. Call this only after
    // the target has been given the new list.
    if (msgList_)
      msgList_->ClearList();
    taken_ = false;
  }

private:
  void SwapMaps(App& app) {
    std::swap(h245pid_, app.h245pidToTransportMap);
    std::swap(h245Transport_, app.h245TransportToH225MessageMap);
    std::swap(h225ConfId_, app.h225ConfIdToCallRefMap);
    std::swap(sipAnalysisId_, app.sipAnalysisIdToCallId);
    std::swap(sipCiscoGuid_, app.sipCiscoGuidToCallId);
    std::swap(iosCorrelation_, app.iosCorrelationIdToSipCallid);
    // The flag keeps the value from TakeFrom, so both swaps treat this data alike: either it is
    // exchanged and restored, or it stays in App throughout.
    if (withTempIos_)
      std::swap(tempIosCdrData_, app.tempIosCdrData);
    std::swap(sipSessionData_, app.sipSessionData);
  }

  bool taken_ = false;
  bool withTempIos_ = false;
  std::shared_ptr<MessageList> msgList_;
  std::shared_ptr<MessageList> h225msgList_;
  std::shared_ptr<CallList> parseCallList_;
  std::shared_ptr<PendingTransactionList> pending_;
  std::shared_ptr<containsMessageType> found_;
  std::shared_ptr<IosGuidList> iosGuidList_;
  int64_t linesProcessed_ = 0;
  H245PidIpPortMap h245pid_;
  H245IpPortH225MessageMap h245Transport_;
  H225ConferenceIdToCallRefMap h225ConfId_;
  SipAnalysisIdToCallIdMap sipAnalysisId_;
  SipCiscoGuidToCallIdMap sipCiscoGuid_;
  IosCorrelationIdToSipCallIdMap iosCorrelation_;
  IosTempCdrData tempIosCdrData_;
  SipSessionMapData sipSessionData_;
};

// Closes the progress window however the load ends.
class ProgressCloser {
public:
  explicit ProgressCloser(ProgressSink& p) : p_(p) {}
  ~ProgressCloser() { p_.Close(); }
  ProgressCloser(const ProgressCloser&) = delete;
  ProgressCloser& operator=(const ProgressCloser&) = delete;

private:
  ProgressSink& p_;
};

// Holds the flag true for its own lifetime, so an exception out of the load clears it too and
// later loads are not refused.
class LoadFlag {
public:
  explicit LoadFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~LoadFlag() { flag_ = false; }
  LoadFlag(const LoadFlag&) = delete;
  LoadFlag& operator=(const LoadFlag&) = delete;

private:
  bool& flag_;
};

// The state of one load. It keeps references to the app and the plan, so both must outlive it, and
// the pump's callback holds `this`, so the object must stay where it was built.
class Load {
public:
  Load(App& app, const LoadPlan& plan)
      : app_(app), plan_(plan), host_(HostOf(app)), pump_([this] { host_.YieldEvents(); }) {}

  void Run();

private:
  void Prepare();
  void AnnounceFile(std::string_view line1, const std::filesystem::path& file, int64_t barValue,
                    int64_t filesDone);
  DetectedFile Detect(const std::filesystem::path& file);
  int64_t Parse(const std::filesystem::path& file, DetectedFile& detected);
  void ClosingPasses(int64_t barValue);
  void HandOver();

  App& app_;
  const LoadPlan& plan_;
  LoadHost& host_;
  EventPump pump_;
  ParseStateBackup backup_;
  int64_t startTicks_ = 0;
  int64_t count_ = 0;
  // Set when a first-pass file is of the calling environment kind. Such a load counts as having a
  // result even with no messages.
  bool callingEnvironmentSeen_ = false;
  // Messages already shown for files that failed; above 0, the closing "no messages" text is left
  // out.
  int errorsShown_ = 0;
};

void Load::Prepare() {
  if (plan_.clearFirst) {
    backup_.TakeFrom(app_, plan_.clearTempIosCdrData);
    return;
  }
  // A load that adds keeps what is there and makes just the missing objects. msgList is not among
  // them: Run stops when it is null.
  if (!app_.h225msgList)
    app_.h225msgList = app_.NewMessageList();
  if (!app_.parseCallList)
    app_.parseCallList = std::make_shared<CallList>();
  if (!app_.pendingMGCPTransactions) {
    app_.pendingMGCPTransactions = std::make_shared<PendingTransactionList>();
  }
  if (!app_.messageTypesFound)
    app_.messageTypesFound = std::make_shared<containsMessageType>();
  if (!app_.iosGuidList)
    app_.iosGuidList = std::make_shared<IosGuidList>();
}

// The bar value and the number of files done are separate because the deferred pass starts the bar
// again at 0 while the time estimate goes on counting. The yield at the end gives the host a
// chance to handle events before the file is opened.
void Load::AnnounceFile(std::string_view line1, const std::filesystem::path& file, int64_t barValue,
                        int64_t filesDone) {
  ProgressSink& progress = host_.Progress();
  progress.SetTextLine1(line1);
  progress.SetTextLine2("Current File: " + PathToUtf8(file.filename()));
  progress.SetProgressValue(barValue);
  progress.SetTimeRemainingText(
      GetTimeRemainingText(count_ - 1, filesDone, startTicks_, TickCount()));
  progress.Refresh();
  pump_.Yield();
}

// An exception becomes an unreadable kind with an error text, so one bad file does not end the
// whole load. An error text is shown whatever the kind is, and it is counted for the closing
// message.
DetectedFile Load::Detect(const std::filesystem::path& file) {
  DetectedFile detected;
  try {
    detected = DetectTraceKind(app_, file, [this] { pump_.Check(); });
  } catch (const std::exception& e) {
    detected = DetectedFile{};
    detected.kind = kTraceUnreadable;
    detected.error = ErrorReadingText(PathToUtf8(file.filename()), e.what());
  }
  if (!detected.error.empty()) {
    host_.ShowMessage(detected.error);
    ++errorsShown_;
  }
  return detected;
}

int64_t Load::Parse(const std::filesystem::path& file, DetectedFile& detected) {
  auto source =
      std::make_shared<SourceFile>(SourceFile{PathToUtf8(file.filename()), PathToUtf8(file)});
  arrayIterator none;
  arrayIterator& lines = detected.lines ? *detected.lines : none;
  // The iterator keeps a pointer to the pump. That holds because the pump belongs to the Load,
  // which outlives the detected file's lines.
  lines.SetEventPump(&pump_);
  try {
    return app_.ParseFile(source, plan_.switches, &lines, detected.kind);
  } catch (const std::exception& e) {
    // The load goes on with the next file. Nothing here takes back what the reader put into App
    // before it failed, and the detected kind is still returned.
    LogIntake(app_, std::string(" Reader failed: ") + e.what());
    host_.ShowMessage(ErrorReadingText(source->name, e.what()));
    ++errorsShown_;
    return detected.kind;
  }
}

void Load::ClosingPasses(int64_t barValue) {
  ProgressSink& progress = host_.Progress();
  progress.SetTextLine1("Sorting Messages by Timestamp...");
  progress.SetTextLine2("");
  progress.SetProgressValue(barValue);
  pump_.Yield();
  // The steps run in table order, and one without a function is passed over. Sorting comes after
  // them and after the session correlation, so whatever those add or change is put in time order
  // too.
  for (const PostLoadStep& step : PostLoadSteps()) {
    if (step.run)
      step.run(app_);
  }
  app_.sipSessionData.CorrelateSessionData();
  app_.msgList->SortByTimestamp();
  app_.h225msgList->SortByTimestamp();
  app_.parseCallList->SortByTimestamp();
  progress.SetTextLine1("Finished");
  progress.SetTextLine2("");
}

// Gives the results to the window. Without a target they simply stay in App, where a command-line
// caller can read them.
void Load::HandOver() {
  LoadTarget* target = host_.Target();
  if (!target)
    return;
  // The old load is cleared from view before the new lists arrive; a load that adds leaves the
  // shown one in place.
  if (plan_.clearFirst)
    target->ClearShownLoad();
  target->SetLoadButtonsEnabled(true);
  target->SetNewMessageList(app_.msgList, app_.messageTypesFound);
  target->AddIpList(app_.msgDeviceIpList.GetList());
  target->AddIpList(app_.msgNodeIdList.GetList());
  FilterPickLists lists;
  lists.deviceIps = app_.msgDeviceIpList.GetList();
  lists.callRefs = app_.msgCallRefList.GetList();
  lists.callIds = app_.msgCallIdList.GetList();
  lists.sessionIds = app_.msgSessionIdList.GetList();
  lists.fromTags = app_.msgFromTagList.GetList();
  lists.tcpHandles = app_.msgTcpHandleList.GetList();
  lists.messageNames = app_.msgMessageNameList.GetList();
  lists.nodeIds = app_.msgNodeIdList.GetList();
  target->UpdateFilterPickLists(lists);
  target->SetNewCallList(app_.parseCallList);
}

void Load::Run() {
  Prepare();
  if (!app_.msgList) {
    App::DebugMsgBox("Memory Allocation Error: msgList = Nil in FileOpenFolder Menu Handler");
    return;
  }
  count_ = static_cast<int64_t>(plan_.files.size());
  std::string counted = " of " + std::to_string(count_);
  if (plan_.fromFolder)
    counted.append(" from folder ").append(plan_.folderName);

  ProgressSink& progress = host_.Progress();
  {
    // This block ends before the result is judged, so the progress window is closed before a
    // closing message appears or the target takes the lists.
    ProgressCloser closer(progress);
    progress.SetTextLine1("Opening file 1" + counted);
    progress.SetTextLine2("");
    progress.SetProgressMaximum(count_);
    progress.SetProgressValue(1);
    progress.SetTimeRemainingText("Estimating Time Remaining...");
    startTicks_ = TickCount();
    progress.Show();

    std::vector<std::filesystem::path> deferred;
    for (int64_t i = 0; i < count_; ++i) {
      const std::filesystem::path& file = plan_.files[static_cast<size_t>(i)];
      AnnounceFile("Opening file " + std::to_string(i + 1) + counted, file, i, i);
      // Detected lines live for one turn of the loop, so one file's lines are let go before the
      // next file is opened.
      DetectedFile detected = Detect(file);
      if (detected.kind < 0)
        continue;
      if (plan_.deferClientLogs &&
          (detected.kind == kTraceCsf || detected.kind == kTraceWebexApp)) {
        // Only the path is kept and the file is detected again later, so the lines of all deferred
        // files are not held at once. With A a client log and B and C other traces, the reading
        // order is B, C, A.
        deferred.push_back(file);
        continue;
      }
      if (Parse(file, detected) == kTraceCallingEnvironment)
        callingEnvironmentSeen_ = true;
    }
    // Files skipped as unreadable count as done here. With 5 files and 2 deferred this is 3, so
    // the deferred files report 3 and 4 files done while their bar shows 0 and 1.
    const auto firstPassFiles = count_ - static_cast<int64_t>(deferred.size());
    for (size_t j = 0; j < deferred.size(); ++j) {
      const auto jj = static_cast<int64_t>(j);
      AnnounceFile("Processing deferred file " + std::to_string(jj + 1) + " of " +
                       std::to_string(count_),
                   deferred[j], jj, firstPassFiles + jj);
      DetectedFile detected = Detect(deferred[j]);
      Parse(deferred[j], detected);
    }
    ClosingPasses(plan_.fromFolder ? count_ : static_cast<int64_t>(deferred.size()));
  }

  // The count covers the whole list. When a load adds to an earlier one, the messages already
  // there are enough to reach the hand-over, even if the new files brought none.
  if (app_.msgList->GetNumMessages() == 0 && !callingEnvironmentSeen_) {
    // Restoring comes first so that the line count shown next is the earlier load's; ParseFile has
    // been showing the count of this one.
    backup_.RestoreTo(app_);
    if (LoadTarget* target = host_.Target()) {
      target->SetLinesProcessedText(LinesProcessedText(app_.linesProcessed));
    }
    // A file that could not be read has been reported already.
    if (errorsShown_ == 0) {
      if (plan_.fromFolder) {
        host_.ShowMessage("No known messages found in " + plan_.folderName +
                          ". Is this file from a supported platform and is the appropriate "
                          "trace level enabled?");
      } else {
        host_.ShowMessage(kNoMessagesInFilesText);
      }
    }
    return;
  }
  HandOver();
  // Must follow HandOver: until then the target may still be showing the old list, which this
  // empties.
  backup_.Drop();
}

} // namespace

// Events are handled while a load runs, so the user can ask for another one in the middle of it.
// That request is logged and dropped, not queued, because both would write to the same lists in
// App.
void RunLoad(App& app, const LoadPlan& plan) {
  if (app.loadInProgress) {
    LogIntake(app, " Load refused: another load is running");
    return;
  }
  LoadFlag flag(app.loadInProgress);
  Load(app, plan).Run();
}

// Detection on its own, outside a load: no pump is passed, and an exception goes on to the caller
// instead of becoming an error text as in Load::Detect.
std::optional<arrayIterator> App::DetermineFileType(const std::filesystem::path& file,
                                                    int64_t& kind) {
  DetectedFile detected = DetectTraceKind(*this, file);
  if (!detected.error.empty())
    HostOf(*this).ShowMessage(detected.error);
  kind = detected.kind;
  return std::move(detected.lines);
}

// Looks up the reader for the kind and runs it; results go into App, and the kind comes back
// unchanged. A kind without a table entry reads nothing, but the line count is still logged and
// shown.
int64_t App::ParseFile(const SourceFileRef& file, const messagesToRead& switches,
                       arrayIterator* lines, int64_t kind) {
  if (msgList && file) {
    LogIntake(*this, " *** Parsing File " + file->name);
    LogIntake(*this, " ***** Detected File Type: " + std::to_string(kind));
    if (const std::optional<TraceReaderEntry> entry = FindTraceReader(kind)) {
      arrayIterator none;
      // A reader whose entry does not ask for lines gets an empty iterator even when the caller
      // has lines, and must work from `file`.
      arrayIterator& input = (entry->readsLines && lines) ? *lines : none;
      if (entry->reader) {
        entry->reader(*this, input, file, switches);
      } else {
        // No reader for this kind yet: its lines are read and counted.
        int64_t counted = 0;
        while (!input.eof()) {
          input.ReadLine();
          ++counted;
        }
        // The total runs on over the files of a load: two such files of 300 and 200 lines show
        // 300, then 500.
        linesProcessed += counted;
        LogIntake(*this, " No reader yet for file type " + std::to_string(kind) + " (" +
                             std::string(entry->trace) +
                             "); lines read: " + std::to_string(counted));
      }
    }
  }
  LogIntake(*this, " Lines Processed: " + std::to_string(linesProcessed));
  if (loadHost) {
    if (LoadTarget* target = loadHost->Target()) {
      target->SetLinesProcessedText(LinesProcessedText(linesProcessed));
    }
  }
  return kind;
}

// Sets just the files and the clearing; the switches and the other choices stay at the plan's
// defaults.
void App::ParseFiles(const std::vector<std::filesystem::path>& files, bool clearFirst) {
  LoadPlan plan;
  plan.files = files;
  plan.clearFirst = clearFirst;
  RunLoad(*this, plan);
}

void App::DoFileOpenFolder(const std::filesystem::path& folder, const FolderLoadOptions& options) {
  LoadPlan plan;
  plan.files = GenerateFileListRecurse(folder, options.filterName, options.searchSubfolders, 0);
  plan.clearFirst = true;
  plan.switches = options.switches;
  // Client logs are read in their place in the list here, not after the others.
  plan.deferClientLogs = false;
  plan.clearTempIosCdrData = true;
  plan.fromFolder = true;
  plan.folderName = PathToUtf8(folder.filename());
  // A path that ends in a separator has an empty filename: "logs/trace/" gives "" first, then its
  // parent "logs/trace" gives "trace".
  if (plan.folderName.empty())
    plan.folderName = PathToUtf8(folder.parent_path().filename());
  RunLoad(*this, plan);
}

} // namespace sorvane
