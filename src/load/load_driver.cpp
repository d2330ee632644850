#include "load/load_driver.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/event_pump.h"
#include "core/file_io.h"
#include "core/intake_log.h"
#include "core/parallel_work.h"
#include "load/load_host.h"
#include "load/marker_chain.h"
#include "load/time_remaining.h"
#include "load/trace_kind_detector.h"
#include "load/trace_reader_registry.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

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

LoadHost& HostOf(const LoadContext& lc, NullLoadHost& none) {
  return lc.host ? *lc.host : none;
}

std::string LinesProcessedText(int64_t lines) {
  return "Lines Processed: " + std::to_string(lines);
}

std::string ErrorReadingText(std::string_view name, std::string_view message) {
  std::string text = "Error reading ";
  text.append(name).append(" Error: ").append(message);
  return text;
}

SourceFileRef SourceOf(const std::filesystem::path& file) {
  return std::make_shared<SourceFile>(SourceFile{PathToUtf8(file.filename()), PathToUtf8(file)});
}

// Runs the reader of `kind` into `ctx`; kinds without a reader have their
// lines counted.
void RunReader(const TraceReaderTable& readers, const ParseContext& ctx, const SourceFileRef& file,
               const messagesToRead& switches, arrayIterator* lines, int64_t kind) {
  ParseState& state = ctx.state;
  DebugLog& debugLog = ctx.debugLog;
  if (!state.msgList || !file)
    return;
  const InternScope texts(state.Texts());
  LogIntake(debugLog, " *** Parsing File " + file->name);
  LogIntake(debugLog, " ***** Detected File Type: " + std::to_string(kind));
  const std::optional<TraceReaderEntry> entry = readers.Find(kind);
  if (!entry)
    return;
  arrayIterator none;
  arrayIterator& input = (entry->readsLines && lines) ? *lines : none;
  if (entry->reader) {
    entry->reader(ctx, input, file, switches);
    return;
  }
  // No reader for this kind yet: its lines are read and counted.
  int64_t counted = 0;
  while (!input.eof()) {
    input.ReadLine();
    ++counted;
  }
  state.linesProcessed += counted;
  LogIntake(debugLog, " No reader yet for file type " + std::to_string(kind) + " (" +
                          std::string(entry->trace) + "); lines read: " + std::to_string(counted));
}

void ReportLinesProcessed(const LoadContext& lc) {
  const int64_t lines = lc.parse.state.linesProcessed;
  LogIntake(lc.parse.debugLog, " Lines Processed: " + std::to_string(lines));
  if (lc.host) {
    if (LoadTarget* target = lc.host->Target())
      target->SetLinesProcessedText(LinesProcessedText(lines));
  }
}

// One file of a parallel load as a worker leaves it: its kind, and when its
// reader may run on a worker, what the reader found in a state of its own.
// The debug-log rows are kept apart until the file is merged.
struct WorkerFile {
  DetectedFile detected;
  std::vector<std::string> detectRows;
  bool read = false;
  bool consultsEnvironment = false;          // read with `environment`, a copy
  std::optional<arrayIterator> linesAtStart; // for reading the file again in order
  std::vector<std::string> readRows;
  bool readerFailed = false;
  std::string readerError;
  PickLists pickLists;
  IpAddrDescriptionMap aliases;
  CallingEnvironment environment;
  ParseState state;
};

// CSF client logs and Webex App logs, read after every other file.
bool IsHeldBack(const LoadPlan& plan, int64_t kind) {
  return plan.deferClientLogs && (kind == kTraceCsf || kind == kTraceWebexApp);
}

// On a worker: detects the file's kind and, when the kind's reader allows it,
// reads the file (binary kinds' readers open it themselves). Touches nothing
// of the load but `w` (the log rows go to a capture; the calling environment
// is a copy).
void ReadOnWorker(const LoadContext& lc, const LoadPlan& plan,
                  const CallingEnvironment& environment, const std::filesystem::path& file,
                  WorkerFile& w) {
  DebugLog& log = lc.parse.debugLog;
  {
    DebugLogCapture rows;
    w.detected = DetectTraceKind(log, file, {});
    w.detectRows = rows.Take();
  }
  if (w.detected.kind == kTraceUnreadable)
    return;
  const std::optional<TraceReaderEntry> entry = lc.readers.Find(w.detected.kind);
  if (!entry || !entry->onWorkers || !entry->reader || (entry->readsLines && !w.detected.lines))
    return;
  w.read = true;
  w.linesAtStart = w.detected.lines;
  w.state = ParseState::Empty(&w.pickLists, &log);
  w.state.ShareTextsOf(lc.parse.state);
  w.state.TakeOver();
  w.state.pendingMGCPTransactions->DeferPairing();
  w.aliases.RecordLearnt();
  w.consultsEnvironment = entry->consultsEnvironment;
  if (w.consultsEnvironment)
    w.environment = environment;
  const ParseContext ctx{
      w.state,          w.pickLists,          log,           w.aliases,
      w.environment,    lc.parse.sipFlavours, lc.parse.qsig, lc.parse.defaultUtcOffsetSeconds,
      lc.parse.cdrTimes};
  DebugLogCapture rows;
  try {
    RunReader(lc.readers, ctx, SourceOf(file), plan.switches,
              w.detected.lines ? &*w.detected.lines : nullptr, w.detected.kind);
  } catch (const std::exception& e) {
    LogIntake(log, std::string(" Reader failed: ") + e.what());
    w.readerFailed = true;
    w.readerError = e.what();
  }
  w.readRows = rows.Take();
}

// The parse state a clearing load replaces, kept until the load has a result.
class ParseStateBackup {
public:
  // Everything of the load is replaced, the IOS call data too.
  void TakeFrom(const LoadContext& lc) {
    ParseState& state = lc.parse.state;
    taken_ = true;
    saved_ = std::exchange(state, ParseState::Empty(&lc.parse.pickLists, &lc.parse.debugLog));
  }

  // The load found nothing: the previous load comes back whole.
  void RestoreTo(ParseState& state) {
    if (!taken_)
      return;
    state = std::move(saved_);
    saved_ = ParseState();
    taken_ = false;
  }

  // The load has a result: the old message list is emptied.
  void Drop() {
    if (!taken_)
      return;
    if (saved_.msgList)
      saved_.msgList->ClearList();
    saved_ = ParseState();
    taken_ = false;
  }

private:
  bool taken_ = false;
  ParseState saved_;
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

class LoadFlag {
public:
  explicit LoadFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~LoadFlag() { flag_ = false; }
  LoadFlag(const LoadFlag&) = delete;
  LoadFlag& operator=(const LoadFlag&) = delete;

private:
  bool& flag_;
};

class Load {
public:
  Load(const LoadContext& lc, const LoadPlan& plan)
      : lc_(lc), state_(lc.parse.state), plan_(plan), host_(HostOf(lc, noHost_)),
        pump_([this] { host_.YieldEvents(); }) {}

  void Run();

private:
  void Prepare();
  void AnnounceFile(std::string_view line1, const std::filesystem::path& file, int64_t barValue,
                    int64_t filesDone);
  DetectedFile Detect(const std::filesystem::path& file);
  int64_t Parse(const std::filesystem::path& file, DetectedFile& detected);
  // The first pass over the files: returns the deferred files.
  std::vector<std::filesystem::path> ReadInOrder(const std::string& counted);
  std::vector<std::filesystem::path> ReadInParallel(const std::string& counted);
  // The second pass: the held-back files, each detected again and read.
  void ReadDeferredInOrder(const std::vector<std::filesystem::path>& deferred,
                           int64_t firstPassFiles);
  void ReadDeferredInParallel(const std::vector<std::filesystem::path>& deferred,
                              int64_t firstPassFiles);
  void AnnounceDeferred(const std::vector<std::filesystem::path>& deferred, size_t j,
                        int64_t firstPassFiles);
  bool IsDeferred(int64_t kind) const { return IsHeldBack(plan_, kind); }
  // Reads `files` on workers and adds each file to the load at its turn, as
  // reading them here one after another would. `deferred` is the first
  // pass's list of held-back files; none in the second pass.
  // `early`, in the second pass: what the first pass's workers read of each
  // held-back file, used where the calling environment it was read with is
  // still the load's.
  void ReadOnWorkers(const std::vector<std::filesystem::path>& files,
                     const std::function<void(size_t)>& announce,
                     std::vector<std::filesystem::path>* deferred,
                     std::vector<std::unique_ptr<WorkerFile>>* early);
  // Adds a file read on a worker; a held-back file's reading is kept in
  // `heldBackReads_` for the second pass (and `w` left empty).
  void MergeFile(const std::filesystem::path& file, std::unique_ptr<WorkerFile>& w,
                 std::vector<std::filesystem::path>* deferred);
  bool MergeRead(WorkerFile& w);
  // Tells of a file its reader could not use; gives whether there was one.
  bool ReportFileFailure(std::string& failure);
  void ClosingPasses(int64_t barValue);
  void HandOver();

  const LoadContext& lc_;
  ParseState& state_;
  NullLoadHost noHost_;
  const LoadPlan& plan_;
  LoadHost& host_;
  EventPump pump_;
  ParseStateBackup backup_;
  int64_t startTicks_ = 0;
  int64_t count_ = 0;
  bool callingEnvironmentSeen_ = false;
  int errorsShown_ = 0;
  // One per held-back file of a parallel first pass: what a worker read of
  // it then, or none.
  std::vector<std::unique_ptr<WorkerFile>> heldBackReads_;
};

void Load::Prepare() {
  if (plan_.clearFirst) {
    backup_.TakeFrom(lc_);
    return;
  }
  ParseState& state = state_;
  if (!state.h225msgList)
    state.h225msgList = lc_.parse.NewMessageList();
  if (!state.parseCallList)
    state.parseCallList = std::make_shared<CallList>();
  if (!state.pendingMGCPTransactions)
    state.pendingMGCPTransactions = std::make_shared<PendingTransactionList>(&lc_.parse.debugLog);
  if (!state.messageTypesFound)
    state.messageTypesFound = std::make_shared<containsMessageType>();
  if (!state.iosGuidList)
    state.iosGuidList = std::make_shared<IosGuidList>();
}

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

DetectedFile Load::Detect(const std::filesystem::path& file) {
  DetectedFile detected = DetectTraceKind(lc_.parse.debugLog, file, [this] { pump_.Check(); });
  if (!detected.error.empty()) {
    host_.ShowMessage(detected.error);
    ++errorsShown_;
  }
  return detected;
}

int64_t Load::Parse(const std::filesystem::path& file, DetectedFile& detected) {
  const SourceFileRef source = SourceOf(file);
  arrayIterator none;
  arrayIterator& lines = detected.lines ? *detected.lines : none;
  lines.SetEventPump(&pump_);
  try {
    const int64_t kind = ParseOneFile(lc_, source, plan_.switches, &lines, detected.kind);
    // A calling-environment file that could not be used has said so; the
    // load is still no trace that lacks messages.
    if (ReportFileFailure(state_.fileFailure) && kind != kTraceCallingEnvironment)
      return kTraceUnreadable;
    return kind;
  } catch (const std::exception& e) {
    LogIntake(lc_.parse.debugLog, std::string(" Reader failed: ") + e.what());
    host_.ShowMessage(ErrorReadingText(source->name, e.what()));
    ++errorsShown_;
    return detected.kind;
  }
}

// The user is told; the load goes on, and a load that finds no message still
// says so.
bool Load::ReportFileFailure(std::string& failure) {
  if (failure.empty())
    return false;
  LogIntake(lc_.parse.debugLog, " " + failure);
  host_.ShowMessage(failure);
  failure.clear();
  return true;
}

std::vector<std::filesystem::path> Load::ReadInOrder(const std::string& counted) {
  std::vector<std::filesystem::path> deferred;
  for (int64_t i = 0; i < count_; ++i) {
    const std::filesystem::path& file = plan_.files[static_cast<size_t>(i)];
    AnnounceFile("Opening file " + std::to_string(i + 1) + counted, file, i, i);
    DetectedFile detected = Detect(file);
    if (detected.kind == kTraceUnreadable)
      continue;
    if (IsDeferred(detected.kind)) {
      deferred.push_back(file);
      continue;
    }
    if (Parse(file, detected) == kTraceCallingEnvironment)
      callingEnvironmentSeen_ = true;
  }
  return deferred;
}

std::vector<std::filesystem::path> Load::ReadInParallel(const std::string& counted) {
  std::vector<std::filesystem::path> deferred;
  ReadOnWorkers(
      plan_.files,
      [&](size_t i) {
        const auto ii = static_cast<int64_t>(i);
        AnnounceFile("Opening file " + std::to_string(ii + 1) + counted, plan_.files[i], ii, ii);
      },
      &deferred, nullptr);
  return deferred;
}

void Load::AnnounceDeferred(const std::vector<std::filesystem::path>& deferred, size_t j,
                            int64_t firstPassFiles) {
  const auto jj = static_cast<int64_t>(j);
  AnnounceFile("Processing deferred file " + std::to_string(jj + 1) + " of " +
                   std::to_string(count_),
               deferred[j], jj, firstPassFiles + jj);
}

void Load::ReadDeferredInOrder(const std::vector<std::filesystem::path>& deferred,
                               int64_t firstPassFiles) {
  for (size_t j = 0; j < deferred.size(); ++j) {
    AnnounceDeferred(deferred, j, firstPassFiles);
    DetectedFile detected = Detect(deferred[j]);
    Parse(deferred[j], detected);
  }
}

void Load::ReadDeferredInParallel(const std::vector<std::filesystem::path>& deferred,
                                  int64_t firstPassFiles) {
  heldBackReads_.resize(deferred.size());
  ReadOnWorkers(
      deferred, [&](size_t j) { AnnounceDeferred(deferred, j, firstPassFiles); }, nullptr,
      &heldBackReads_);
  heldBackReads_.clear();
}

// Workers take the files in order, one at a time; this thread shows the
// progress, lets the windows' events run while it waits, and merges each file
// once the files before it are merged. Files that no worker reads are read
// here at their turn.
void Load::ReadOnWorkers(const std::vector<std::filesystem::path>& paths,
                         const std::function<void(size_t)>& announce,
                         std::vector<std::filesystem::path>* deferred,
                         std::vector<std::unique_ptr<WorkerFile>>* early) {
  const size_t n = paths.size();
  // What the files before leave for the readers that consult it; a file
  // read with another is read again here (see MergeRead).
  const CallingEnvironment environment = lc_.parse.callingEnvironment;
  const bool firstPass = deferred != nullptr;

  std::vector<std::unique_ptr<WorkerFile>> files(n);
  // Declared after the files it fills: stopped and joined before they go.
  ParallelWork work(n, WorkerCap(), [&](size_t i) {
    if (early && (*early)[i]) {
      std::unique_ptr<WorkerFile>& read = (*early)[i];
      if (!read->consultsEnvironment || read->environment == environment) {
        files[i] = std::move(read);
        return;
      }
      read.reset();
    }
    auto w = std::make_unique<WorkerFile>();
    ReadOnWorker(lc_, plan_, environment, paths[i], *w);
    files[i] = std::move(w);
  });

  // A merged file's worker state (its text buffer, line index and lists) is
  // freed off this thread, one file after the other; freeing ends before the
  // load does.
  std::jthread reaper;

  for (size_t i = 0; i < n; ++i) {
    const std::filesystem::path& file = paths[i];
    announce(i);
    while (!work.WaitFor(i, std::chrono::milliseconds(10)))
      pump_.Check();
    std::unique_ptr<WorkerFile> w = std::move(files[i]);
    if (const std::optional<std::string> reason = work.Failure(i)) {
      // Read here instead, in order.
      LogIntake(lc_.parse.debugLog, " Reading " + PathToUtf8(file.filename()) +
                                        " on a worker failed: " + *reason + "; read in order");
      w.reset();
    }
    if (!w) {
      DetectedFile detected = Detect(file);
      if (firstPass && detected.kind == kTraceUnreadable)
        continue;
      if (firstPass && IsDeferred(detected.kind)) {
        deferred->push_back(file);
        heldBackReads_.emplace_back();
        continue;
      }
      if (Parse(file, detected) == kTraceCallingEnvironment && firstPass)
        callingEnvironmentSeen_ = true;
      continue;
    }
    MergeFile(file, w, deferred);
    if (w)
      reaper = std::jthread([w = std::move(w)]() mutable { w.reset(); }); // joins the one before
  }
}

void Load::MergeFile(const std::filesystem::path& file, std::unique_ptr<WorkerFile>& owned,
                     std::vector<std::filesystem::path>* deferred) {
  WorkerFile& w = *owned;
  for (const std::string& row : w.detectRows)
    lc_.parse.debugLog.Append(row);
  if (!w.detected.error.empty()) {
    host_.ShowMessage(w.detected.error);
    ++errorsShown_;
  }
  const bool firstPass = deferred != nullptr;
  if (firstPass && w.detected.kind == kTraceUnreadable)
    return;
  if (firstPass && IsDeferred(w.detected.kind)) {
    deferred->push_back(file);
    heldBackReads_.push_back(w.read ? std::move(owned) : nullptr);
    return;
  }
  if (w.read && MergeRead(w)) {
    if (w.readerFailed) {
      host_.ShowMessage(ErrorReadingText(PathToUtf8(file.filename()), w.readerError));
      ++errorsShown_;
    } else {
      // In the order reading the file here reports them.
      ReportLinesProcessed(lc_);
      ReportFileFailure(w.state.fileFailure);
    }
    return;
  }
  // Not read on a worker, or read from a state other than the one the files
  // before leave: read here.
  if (w.read)
    w.detected.lines = w.linesAtStart;
  if (Parse(file, w.detected) == kTraceCallingEnvironment && firstPass)
    callingEnvironmentSeen_ = true;
}

// Adds what a worker read to the load as reading the file here would have;
// false (and nothing added) when the file's result depends on what the files
// before it left, differently from what the worker's state held.
bool Load::MergeRead(WorkerFile& w) {
  ParseState& to = state_;
  ParseState& part = w.state;

  // The calling environment the file's lines were unmasked with is the one
  // the files before leave.
  if (w.consultsEnvironment && w.environment != lc_.parse.callingEnvironment)
    return false;

  // The Q.931 call state the file starts from when read in order; the worker
  // started from an empty one.
  const ParseState::Q931Start start = to.Q931StartFor(part);
  if ((part.currentDirection.ReadBeforeWritten() && start.direction) ||
      (part.currentGwIP.ReadBeforeWritten() && !start.gwIp.empty()) ||
      (part.currentProtocol.ReadBeforeWritten() && !start.protocol.empty()))
    return false;
  // The worker's SIP stores hold what its listed messages registered: a
  // reader registers a message in the step that lists it (ListSipMessage).
  to.MergeFrom(part, w.readRows, lc_.parse.debugLog);
  // The worker's lists fed its own pick lists in the reader's order.
  AddPickLists(lc_.parse.pickLists, std::move(w.pickLists));
  for (const IpAddrDescriptionMap::Learnt& l : w.aliases.LearntRecorded())
    lc_.parse.deviceAliasList.SetLearntDescriptionForIp(l.ip, l.description);
  return true;
}

void Load::ClosingPasses(int64_t barValue) {
  ProgressSink& progress = host_.Progress();
  progress.SetTextLine1("Sorting Messages by Timestamp...");
  progress.SetTextLine2("");
  progress.SetProgressValue(barValue);
  pump_.Yield();
  const ParseContext& ctx = lc_.parse;
  for (const PostLoadStep& step : PostLoadSteps()) {
    if (step.run)
      step.run(ctx);
  }
  ParseState& state = state_;
  state.sip.sipSessionData.CorrelateSessionData();
  const bool byGmt = lc_.sortWithTimezone;
  state.msgList->SortByTimestamp(byGmt);
  state.h225msgList->SortByTimestamp(byGmt);
  state.parseCallList->SortByTimestamp();
  progress.SetTextLine1("Finished");
  progress.SetTextLine2("");
}

void Load::HandOver() {
  LoadTarget* target = host_.Target();
  if (!target)
    return;
  if (plan_.clearFirst)
    target->ClearShownLoad();
  target->SetLoadButtonsEnabled(true);
  target->SetNewMessageList(state_.msgList, state_.messageTypesFound);
  target->AddIpList(lc_.parse.pickLists.msgDeviceIpList.GetList());
  target->AddIpList(lc_.parse.pickLists.msgNodeIdList.GetList());
  FilterPickLists lists;
  lists.deviceIps = lc_.parse.pickLists.msgDeviceIpList.GetList();
  lists.callRefs = lc_.parse.pickLists.msgCallRefList.GetList();
  lists.callIds = lc_.parse.pickLists.msgCallIdList.GetList();
  lists.sessionIds = lc_.parse.pickLists.msgSessionIdList.GetList();
  lists.fromTags = lc_.parse.pickLists.msgFromTagList.GetList();
  lists.tcpHandles = lc_.parse.pickLists.msgTcpHandleList.GetList();
  lists.messageNames = lc_.parse.pickLists.msgMessageNameList.GetList();
  lists.nodeIds = lc_.parse.pickLists.msgNodeIdList.GetList();
  target->UpdateFilterPickLists(lists);
  target->SetNewCallList(state_.parseCallList);
}

void Load::Run() {
  Prepare();
  if (!state_.msgList) {
    DebugMsgBox(&lc_.parse.debugLog,
                "Memory Allocation Error: msgList = Nil in FileOpenFolder Menu Handler");
    return;
  }
  // What this thread interns goes to the load's pool, which its messages keep.
  const InternScope texts(state_.Texts());
  count_ = static_cast<int64_t>(plan_.files.size());
  std::string counted = " of " + std::to_string(count_);
  if (plan_.fromFolder)
    counted.append(" from folder ").append(plan_.folderName);

  ProgressSink& progress = host_.Progress();
  {
    ProgressCloser closer(progress);
    progress.SetTextLine1("Opening file 1" + counted);
    progress.SetTextLine2("");
    progress.SetProgressMaximum(count_);
    progress.SetProgressValue(1);
    progress.SetTimeRemainingText("Estimating Time Remaining...");
    startTicks_ = TickCount();
    progress.Show();

    const bool parallel = plan_.parallel && count_ > 1;
    std::vector<std::filesystem::path> deferred =
        parallel ? ReadInParallel(counted) : ReadInOrder(counted);
    const auto firstPassFiles = count_ - static_cast<int64_t>(deferred.size());
    if (parallel && !deferred.empty())
      ReadDeferredInParallel(deferred, firstPassFiles);
    else
      ReadDeferredInOrder(deferred, firstPassFiles);
    ClosingPasses(plan_.fromFolder ? count_ : static_cast<int64_t>(deferred.size()));
  }

  if (state_.msgList->GetNumMessages() == 0) {
    // The shown trace stays; calling-environment values read by this load
    // are kept apart from it and stay too.
    backup_.RestoreTo(state_);
    if (LoadTarget* target = host_.Target()) {
      target->SetLinesProcessedText(LinesProcessedText(state_.linesProcessed));
    }
    // A file that could not be read has been reported already; a load of
    // calling-environment files is not a trace without messages.
    if (errorsShown_ == 0 && !callingEnvironmentSeen_) {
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
  backup_.Drop();
}

} // namespace

void RunLoad(const LoadContext& lc, const LoadPlan& plan) {
  if (lc.loadInProgress) {
    LogIntake(lc.parse.debugLog, " Load refused: another load is running");
    return;
  }
  LoadFlag flag(lc.loadInProgress);
  Load(lc, plan).Run();
}

int64_t ParseOneFile(const LoadContext& lc, const SourceFileRef& file,
                     const messagesToRead& switches, arrayIterator* lines, int64_t kind) {
  RunReader(lc.readers, lc.parse, file, switches, lines, kind);
  ReportLinesProcessed(lc);
  return kind;
}

} // namespace sorvane
