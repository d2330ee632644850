#include "load/load_driver.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/event_pump.h"
#include "core/file_io.h"
#include "core/intake_log.h"
#include "load/load_host.h"
#include "load/marker_chain.h"
#include "load/time_remaining.h"
#include "load/trace_kind_detector.h"
#include "load/trace_reader_registry.h"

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

// The parse state a clearing load replaces, kept until the load has a result.
class ParseStateBackup {
public:
  void TakeFrom(const LoadContext& lc, bool withTempIosCdrData) {
    ParseState& state = lc.parse.state;
    taken_ = true;
    saved_ = std::exchange(state, ParseState::Empty(&lc.parse.pickLists, &lc.parse.debugLog));
    // The IOS CDR data is replaced only by folder loads.
    if (!withTempIosCdrData)
      std::swap(saved_.tempIosCdrData, state.tempIosCdrData);
    withTempIos_ = withTempIosCdrData;
  }

  // The load found nothing: the previous load comes back whole.
  void RestoreTo(ParseState& state) {
    if (!taken_)
      return;
    if (!withTempIos_)
      std::swap(saved_.tempIosCdrData, state.tempIosCdrData);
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
  bool withTempIos_ = false;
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
};

void Load::Prepare() {
  if (plan_.clearFirst) {
    backup_.TakeFrom(lc_, plan_.clearTempIosCdrData);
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
  DetectedFile detected;
  try {
    detected = DetectTraceKind(lc_.parse.debugLog, file, [this] { pump_.Check(); });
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
  lines.SetEventPump(&pump_);
  try {
    return ParseOneFile(lc_, source, plan_.switches, &lines, detected.kind);
  } catch (const std::exception& e) {
    LogIntake(lc_.parse.debugLog, std::string(" Reader failed: ") + e.what());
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
    DebugMsgBox(&lc_.parse.debugLog, "Memory Allocation Error: msgList = Nil in FileOpenFolder Menu Handler");
    return;
  }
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

    std::vector<std::filesystem::path> deferred;
    for (int64_t i = 0; i < count_; ++i) {
      const std::filesystem::path& file = plan_.files[static_cast<size_t>(i)];
      AnnounceFile("Opening file " + std::to_string(i + 1) + counted, file, i, i);
      DetectedFile detected = Detect(file);
      if (detected.kind < 0)
        continue;
      if (plan_.deferClientLogs &&
          (detected.kind == kTraceCsf || detected.kind == kTraceWebexApp)) {
        deferred.push_back(file);
        continue;
      }
      if (Parse(file, detected) == kTraceCallingEnvironment)
        callingEnvironmentSeen_ = true;
    }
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
  ParseState& state = lc.parse.state;
  DebugLog& debugLog = lc.parse.debugLog;
  if (state.msgList && file) {
    LogIntake(debugLog, " *** Parsing File " + file->name);
    LogIntake(debugLog, " ***** Detected File Type: " + std::to_string(kind));
    if (const std::optional<TraceReaderEntry> entry = lc.readers.Find(kind)) {
      arrayIterator none;
      arrayIterator& input = (entry->readsLines && lines) ? *lines : none;
      if (entry->reader) {
        entry->reader(lc.parse, input, file, switches);
      } else {
        // No reader for this kind yet: its lines are read and counted.
        int64_t counted = 0;
        while (!input.eof()) {
          input.ReadLine();
          ++counted;
        }
        state.linesProcessed += counted;
        LogIntake(debugLog, " No reader yet for file type " + std::to_string(kind) + " (" +
                             std::string(entry->trace) +
                             "); lines read: " + std::to_string(counted));
      }
    }
  }
  LogIntake(debugLog, " Lines Processed: " + std::to_string(state.linesProcessed));
  if (lc.host) {
    if (LoadTarget* target = lc.host->Target()) {
      target->SetLinesProcessedText(LinesProcessedText(state.linesProcessed));
    }
  }
  return kind;
}

} // namespace sorvane
