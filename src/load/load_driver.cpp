#include "load/load_driver.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/event_pump.h"
#include "core/file_io.h"
#include "core/intake_log.h"
#include "core/page_buffer.h"
#include "core/parallel_work.h"
#include "load/load_host.h"
#include "load/marker_chain.h"
#include "load/time_remaining.h"
#include "load/trace_kind_detector.h"
#include "load/trace_reader_registry.h"
#include "parsers/file_piece.h"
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
// `announce`: false for the later pieces of a file read in pieces, whose
// file the first piece has named.
void RunReader(const TraceReaderTable& readers, const ParseContext& ctx, const SourceFileRef& file,
               const MessagesToRead& switches, ArrayIterator* lines, int64_t kind,
               bool announce = true) {
  ParseState& state = ctx.state;
  DebugLog& debugLog = ctx.debugLog;
  if (!state.msgList || !file)
    return;
  const InternScope texts(state.Texts());
  if (announce) {
    LogIntake(debugLog, " *** Parsing File " + file->name);
    LogIntake(debugLog, " ***** Detected File Type: " + std::to_string(kind));
  }
  const std::optional<TraceReaderEntry> entry = readers.Find(kind);
  if (!entry)
    return;
  ArrayIterator none;
  ArrayIterator& input = (entry->readsLines && lines) ? *lines : none;
  if (entry->reader) {
#ifndef NDEBUG
    const std::vector<const CarriedKind*> before = state.carried.Kinds();
#endif
    entry->reader(ctx, input, file, switches);
#ifndef NDEBUG
    // A reader's carried state is named in its row, which is how a load on
    // workers knows to keep it.
    for (const CarriedKind* carried : state.carried.Kinds())
      assert((std::find(before.begin(), before.end(), carried) != before.end() ||
              (entry->carries && &entry->carries() == carried) ||
              (entry->splitsAt && &CarriedKindOf<PieceSeam>() == carried)) &&
             "a reader carries state its table row does not name");
#endif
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
  std::optional<ArrayIterator> linesAtStart; // for reading the file again in order
  std::vector<std::string> readRows;
  bool readerFailed = false;
  std::string readerError;
  PickLists pickLists;
  IpAddrDescriptionMap aliases;
  CallingEnvironment environment;
  ParseState state;
  // The time orders of the state's lists, taken on the worker for the sort
  // at the end of the load.
  std::vector<TimeKey> messageOrder;
  std::vector<TimeKey> h225Order;
  std::vector<TimeKey> callOrder;
};

// Files whose reader consults the calling environment (CSF client logs,
// Webex App logs) are read after every other file, when the environment is whole.
bool IsHeldBack(const TraceReaderTable& readers, const LoadPlan& plan, int64_t kind) {
  if (!plan.deferClientLogs)
    return false;
  const std::optional<TraceReaderEntry> entry = readers.Find(kind);
  return entry && entry->consultsEnvironment;
}

// On a worker: detects the file's kind and, when the kind's reader allows it,
// reads the file (binary kinds' readers open it themselves). Touches nothing
// of the load but `w` (the log rows go to a capture; the calling environment
// is a copy).
// `arena`: where the files read before in the same task made their messages
// (set by the first).
void DetectOnWorker(const LoadContext& lc, const std::filesystem::path& file, WorkerFile& w) {
  DebugLogCapture rows;
  w.detected = DetectTraceKind(lc.parse.debugLog, file, {});
  w.detectRows = rows.Take();
}

// The reading part of ReadOnWorker, on a detected file (or one piece of it:
// `source` then names the whole file, `announce` is false after the first).
void ReadDetectedOnWorker(const LoadContext& lc, const LoadPlan& plan,
                          const CallingEnvironment& environment, const std::filesystem::path& file,
                          WorkerFile& w, std::shared_ptr<MessageArena>& arena,
                          SourceFileRef source = nullptr, bool announce = true) {
  DebugLog& log = lc.parse.debugLog;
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
  if (arena)
    w.state.UseArena(arena);
  else
    arena = w.state.Arena();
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
    RunReader(lc.readers, ctx, source ? source : SourceOf(file), plan.switches,
              w.detected.lines ? &*w.detected.lines : nullptr, w.detected.kind, announce);
  } catch (const std::exception& e) {
    LogIntake(log, std::string(" Reader failed: ") + e.what());
    w.readerFailed = true;
    w.readerError = e.what();
  }
  w.readRows = rows.Take();
  if (!w.readerFailed) {
    w.messageOrder = w.state.msgList->TimeOrder(lc.sortWithTimezone);
    w.h225Order = w.state.h225msgList->TimeOrder(lc.sortWithTimezone);
    w.callOrder = w.state.parseCallList->TimeOrder();
  }
}

void ReadOnWorker(const LoadContext& lc, const LoadPlan& plan,
                  const CallingEnvironment& environment, const std::filesystem::path& file,
                  WorkerFile& w, std::shared_ptr<MessageArena>& arena) {
  DetectOnWorker(lc, file, w);
  ReadDetectedOnWorker(lc, plan, environment, file, w, arena);
}

// Consecutive files a worker reads in one task: small files go together
// up to a few megabytes; a larger file is a batch of its own.
struct FileBatch {
  size_t first = 0;
  size_t end = 0;
  uint64_t bytes = 0;
};

constexpr uint64_t kBatchBytes = uint64_t{4} << 20;
constexpr size_t kBatchFiles = 64;

std::vector<FileBatch> BatchFiles(const std::vector<std::filesystem::path>& paths) {
  std::vector<FileBatch> batches;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(paths[i], ec);
    const uint64_t bytes = ec ? 0 : static_cast<uint64_t>(size);
    if (batches.empty() || batches.back().bytes + bytes > kBatchBytes ||
        batches.back().end - batches.back().first >= kBatchFiles)
      batches.push_back({i, i, 0});
    batches.back().end = i + 1;
    batches.back().bytes += bytes;
  }
  return batches;
}

// A large file is read in pieces of about this size, each on a worker.
constexpr uint64_t kPieceBytes = uint64_t{8} << 20;

// A file of a batch of its own that may be read in pieces: the worker that
// detects it cuts it at entry starts; the workers of the other pieces wait
// for the cut, then read one piece each.
struct SplitFile {
  size_t firstSlot = 0;
  size_t slots = 0; // pieces at most
  std::mutex mutex;
  std::condition_variable cutMade;
  bool cut = false;
  int64_t kind = 0;
  SourceFileRef source;
  std::vector<ArrayIterator> pieces;              // fewer than two: the file is read whole
  std::vector<std::unique_ptr<WorkerFile>> reads; // one per piece; the first is the file's
};

// One job of the workers: a batch, or one piece of a split file.
struct WorkSlot {
  size_t batch = 0;
  size_t piece = 0;
  uint64_t bytes = 0;
  size_t files = 0;
};

// The file's lines in at most `count` runs of about equal bytes, each run
// but the first beginning at a line that `startsEntry` accepts.
std::vector<ArrayIterator> CutIntoPieces(const ArrayIterator& lines,
                                         bool (*startsEntry)(std::string_view), size_t count) {
  std::vector<ArrayIterator> pieces;
  const std::shared_ptr<const LineStore>& store = lines.Lines();
  if (!store || count < 2 || lines.counter != 0)
    return pieces;
  const auto n = static_cast<size_t>(lines.size + 1);
  const size_t bytes = store->Text().size();
  std::vector<size_t> starts{0};
  for (size_t k = 1; k < count; ++k) {
    size_t line = std::max(starts.back() + 1, store->LineAt(bytes / count * k));
    while (line < n && !startsEntry(store->Line(line)))
      ++line;
    if (line >= n)
      break;
    starts.push_back(line);
  }
  if (starts.size() < 2)
    return pieces;
  for (size_t k = 0; k < starts.size(); ++k) {
    ArrayIterator piece = lines;
    piece.counter = static_cast<int64_t>(starts[k]);
    piece.size = static_cast<int64_t>(k + 1 < starts.size() ? starts[k + 1] : n) - 1;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// A file that the load may read in pieces.
bool IsLargeFile(const std::filesystem::path& file, uint64_t pieceBytes) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  return !ec && size > (pieceBytes ? pieceBytes : kPieceBytes);
}

// How far the workers may read ahead of the merging: the batch merged next
// and the ones after it, while all of them stay within these bounds.
struct ReadAhead {
  uint64_t bytes;
  size_t files;
  size_t batches;
};

ReadAhead ReadAheadLimits() {
  return {.bytes = uint64_t{128} << 20,
          .files = kBatchFiles * WorkerCap(),
          .batches = size_t{WorkerCap()} + 1};
}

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
  void DropPreviousLoad();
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
  bool IsDeferred(int64_t kind) const { return IsHeldBack(lc_.readers, plan_, kind); }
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
  // On a worker: slot `piece` of a split file. The first detects the file
  // and cuts it (into `first`); the others wait for the cut and read their
  // piece. Touches nothing of the load but `split` and `first`.
  void ReadSplitSlot(const std::filesystem::path& file, SplitFile& split, size_t piece,
                     const CallingEnvironment& environment,
                     std::unique_ptr<WorkerFile>& first) const;
  // Adds the pieces of a split file in order, as reading the file here
  // would; from a piece whose reading depends on what the pieces before it
  // left, the rest of the file is read here.
  void MergePieces(SplitFile& split, ParallelWork& work, const std::function<void(size_t)>& admit,
                   std::vector<std::unique_ptr<WorkerFile>>& merged);
  void ReadRestInOrder(const SourceFileRef& source, ArrayIterator rest, int64_t kind,
                       bool announce);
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
  int64_t startTicks_ = 0;
  int64_t count_ = 0;
  bool callingEnvironmentSeen_ = false;
  int errorsShown_ = 0;
  // One per held-back file of a parallel first pass: what a worker read of
  // it then, or none.
  std::vector<std::unique_ptr<WorkerFile>> heldBackReads_;
  // The time orders of the spans that files read on workers added to the
  // lists: the sort at the end merges them.
  std::vector<TimeRun> messageRuns_;
  std::vector<TimeRun> h225Runs_;
  std::vector<TimeRun> callRuns_;
};

// A clearing load lets the previous load go before it reads a file: its
// messages, records and stores are freed and the windows show the empty list
// (the call list too), so that two loads are never held at once.
void Load::DropPreviousLoad() {
  if (state_.msgList)
    state_.msgList->ClearList();
  state_ = ParseState::Empty(&lc_.parse.pickLists, &lc_.parse.debugLog);
  if (LoadTarget* target = host_.Target()) {
    target->SetLoadButtonsEnabled(false);
    target->SetNewMessageList(state_.msgList, state_.messageTypesFound);
    target->ClearShownLoad();
    target->SetNewCallList(state_.parseCallList);
  }
  ReturnFreedMemory();
}

void Load::Prepare() {
  if (plan_.clearFirst) {
    DropPreviousLoad();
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
    state.messageTypesFound = std::make_shared<ContainsMessageType>();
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
  ArrayIterator none;
  ArrayIterator& lines = detected.lines ? *detected.lines : none;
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

// Workers take the files in order, in batches of consecutive files (several
// small files a task); this thread shows the progress, lets the windows'
// events run while it waits, and merges each file once the files before it
// are merged. Files that no worker reads are read here at their turn. The
// batches read ahead of the merging are bounded in files and bytes, so that
// what waits to be merged stays small.
void Load::ReadOnWorkers(const std::vector<std::filesystem::path>& paths,
                         const std::function<void(size_t)>& announce,
                         std::vector<std::filesystem::path>* deferred,
                         std::vector<std::unique_ptr<WorkerFile>>* early) {
  const size_t n = paths.size();
  // What the files before leave for the readers that consult it; a file
  // read with another is read again here (see MergeRead).
  const CallingEnvironment environment = lc_.parse.callingEnvironment;
  const bool firstPass = deferred != nullptr;
  const std::vector<FileBatch> batches = BatchFiles(paths);
  const ReadAhead ahead = ReadAheadLimits();
  // A batch of one large file takes a slot per piece it may be cut into.
  const uint64_t pieceBytes = plan_.pieceBytes ? plan_.pieceBytes : kPieceBytes;
  assert(pieceBytes > 0);
  std::vector<WorkSlot> slots;
  std::vector<size_t> batchSlot(batches.size() + 1);
  std::vector<std::unique_ptr<SplitFile>> splits(batches.size());
  // Cutting pays where the batches leave workers idle; with a batch for
  // every worker, more slots only hold more in flight.
  const bool mayCut = batches.size() < WorkerCap();
  for (size_t b = 0; b < batches.size(); ++b) {
    batchSlot[b] = slots.size();
    const FileBatch& batch = batches[b];
    const uint64_t count = (batch.bytes + pieceBytes - 1) / pieceBytes;
    if (mayCut && batch.end - batch.first == 1 && count >= 2) {
      splits[b] = std::make_unique<SplitFile>();
      splits[b]->firstSlot = slots.size();
      splits[b]->slots = static_cast<size_t>(count);
      for (size_t k = 0; k < count; ++k)
        slots.push_back({b, k, batch.bytes / count, k == 0 ? size_t{1} : 0});
    } else {
      slots.push_back({b, 0, batch.bytes, batch.end - batch.first});
    }
  }
  batchSlot[batches.size()] = slots.size();

  std::vector<std::unique_ptr<WorkerFile>> files(n);
  // Why reading a file on a worker failed past its reader's guard.
  std::vector<std::optional<std::string>> failures(n);
  auto readFile = [&](size_t i, std::shared_ptr<MessageArena>& arena) {
    if (early && (*early)[i]) {
      std::unique_ptr<WorkerFile>& read = (*early)[i];
      if (!read->consultsEnvironment || read->environment == environment) {
        files[i] = std::move(read);
        return;
      }
      read.reset();
    }
    auto w = std::make_unique<WorkerFile>();
    ReadOnWorker(lc_, plan_, environment, paths[i], *w, arena);
    files[i] = std::move(w);
  };
  // Declared after the files it fills: stopped and joined before they go.
  ParallelWork work(
      slots.size(), WorkerCap(),
      [&](size_t s) {
        const size_t b = slots[s].batch;
        if (splits[b]) {
          const size_t i = batches[b].first;
          try {
            ReadSplitSlot(paths[i], *splits[b], slots[s].piece, environment, files[i]);
          } catch (const std::exception& e) {
            if (slots[s].piece == 0)
              failures[i] = e.what();
          } catch (...) {
            if (slots[s].piece == 0)
              failures[i] = "unknown exception";
          }
          return;
        }
        std::shared_ptr<MessageArena> arena;
        for (size_t i = batches[b].first; i < batches[b].end; ++i) {
          try {
            readFile(i, arena);
          } catch (const std::exception& e) {
            failures[i] = e.what();
          } catch (...) {
            failures[i] = "unknown exception";
          }
        }
      },
      0);
  // Lets the workers read ahead of slot `s`, the one merged next.
  auto admit = [&](size_t s) {
    uint64_t bytes = 0;
    size_t count = 0;
    size_t end = s;
    for (; end < slots.size(); ++end) {
      bytes += slots[end].bytes;
      count += slots[end].files;
      if (end > s && (bytes > ahead.bytes || count > ahead.files || end - s >= ahead.batches))
        break;
    }
    work.Admit(end);
  };

  // A merged batch's worker states (text buffers, line indexes, lists) are
  // freed off this thread, one batch after the other; freeing ends before
  // the load does.
  std::jthread reaper;
  std::vector<std::unique_ptr<WorkerFile>> merged;

  for (size_t b = 0; b < batches.size(); ++b) {
    admit(batchSlot[b]);
    bool waited = false;
    for (size_t i = batches[b].first; i < batches[b].end; ++i) {
      const std::filesystem::path& file = paths[i];
      announce(i);
      if (!waited) {
        while (!work.WaitFor(batchSlot[b], std::chrono::milliseconds(10)))
          pump_.Check();
        waited = true;
      }
      if (splits[b] && splits[b]->pieces.size() >= 2 && !failures[i]) {
        MergePieces(*splits[b], work, admit, merged);
        continue;
      }
      std::unique_ptr<WorkerFile> w = std::move(files[i]);
      if (failures[i]) {
        // Read here instead, in order.
        LogIntake(lc_.parse.debugLog, " Reading " + PathToUtf8(file.filename()) +
                                          " on a worker failed: " + *failures[i] +
                                          "; read in order");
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
        merged.push_back(std::move(w));
    }
    if (!merged.empty()) {
      reaper =
          std::jthread([m = std::move(merged)]() mutable { m.clear(); }); // joins the one before
      merged.clear();
    }
  }
}

void Load::ReadSplitSlot(const std::filesystem::path& file, SplitFile& split, size_t piece,
                         const CallingEnvironment& environment,
                         std::unique_ptr<WorkerFile>& first) const {
  if (piece == 0) {
    auto w = std::make_unique<WorkerFile>();
    std::vector<ArrayIterator> pieces;
    try {
      DetectOnWorker(lc_, file, *w);
      const std::optional<TraceReaderEntry> entry = lc_.readers.Find(w->detected.kind);
      if (entry && entry->splitsAt && entry->onWorkers && entry->reader && entry->readsLines &&
          !entry->consultsEnvironment && !IsHeldBack(lc_.readers, plan_, w->detected.kind) &&
          w->detected.lines)
        pieces = CutIntoPieces(*w->detected.lines, entry->splitsAt, split.slots);
    } catch (...) {
      pieces.clear();
    }
    {
      const std::lock_guard lock(split.mutex);
      split.pieces = std::move(pieces);
      split.kind = w->detected.kind;
      split.source = SourceOf(file);
      split.reads.resize(split.pieces.size());
      split.cut = true;
    }
    split.cutMade.notify_all();
    std::shared_ptr<MessageArena> arena;
    if (split.pieces.size() >= 2) {
      const std::optional<ArrayIterator> whole = w->detected.lines;
      w->detected.lines = split.pieces[0];
      ReadDetectedOnWorker(lc_, plan_, environment, file, *w, arena, split.source);
      w->linesAtStart = whole;
      split.reads[0] = std::move(w);
    } else {
      ReadDetectedOnWorker(lc_, plan_, environment, file, *w, arena);
      first = std::move(w);
    }
    return;
  }
  {
    std::unique_lock lock(split.mutex);
    split.cutMade.wait(lock, [&] { return split.cut; });
    if (piece >= split.pieces.size())
      return;
  }
  auto w = std::make_unique<WorkerFile>();
  w->detected.kind = split.kind;
  w->detected.lines = split.pieces[piece];
  std::shared_ptr<MessageArena> arena;
  ReadDetectedOnWorker(lc_, plan_, environment, file, *w, arena, split.source, false);
  split.reads[piece] = std::move(w);
}

void Load::ReadRestInOrder(const SourceFileRef& source, ArrayIterator rest, int64_t kind,
                           bool announce) {
  rest.SetEventPump(&pump_);
  try {
    RunReader(lc_.readers, lc_.parse, source, plan_.switches, &rest, kind, announce);
    ReportLinesProcessed(lc_);
    ReportFileFailure(state_.fileFailure);
  } catch (const std::exception& e) {
    LogIntake(lc_.parse.debugLog, std::string(" Reader failed: ") + e.what());
    host_.ShowMessage(ErrorReadingText(source->name, e.what()));
    ++errorsShown_;
  }
}

void Load::MergePieces(SplitFile& split, ParallelWork& work,
                       const std::function<void(size_t)>& admit,
                       std::vector<std::unique_ptr<WorkerFile>>& merged) {
  if (split.reads[0]) {
    for (const std::string& row : split.reads[0]->detectRows)
      lc_.parse.debugLog.Append(row);
    if (!split.reads[0]->detected.error.empty()) {
      host_.ShowMessage(split.reads[0]->detected.error);
      ++errorsShown_;
    }
  }
  const int64_t kind = split.kind;
  for (size_t k = 0; k < split.pieces.size(); ++k) {
    const size_t slot = split.firstSlot + k;
    admit(slot);
    while (!work.WaitFor(slot, std::chrono::milliseconds(10)))
      pump_.Check();
    std::unique_ptr<WorkerFile> w = std::move(split.reads[k]);
    const PieceSeam* seam = w ? w->state.carried.Find<PieceSeam>() : nullptr;
    if (!w || !w->read || w->readerFailed || (seam && seam->entryGoesOn) || !MergeRead(*w)) {
      ArrayIterator rest = split.pieces[k];
      rest.size = split.pieces.back().size;
      ReadRestInOrder(split.source, std::move(rest), kind, k == 0);
      // A later piece read on may go no further than the file's end.
      for (size_t later = k; later < split.pieces.size(); ++later)
        split.reads[later].reset();
      break;
    }
    if (k + 1 == split.pieces.size()) {
      ReportLinesProcessed(lc_);
      ReportFileFailure(w->state.fileFailure);
    }
    merged.push_back(std::move(w));
  }
  // The pieces hold the file's lines: they go once no slot of the file runs.
  const size_t endSlot = split.firstSlot + split.slots;
  admit(endSlot - 1);
  for (size_t slot = split.firstSlot; slot < endSlot; ++slot) {
    while (!work.WaitFor(slot, std::chrono::milliseconds(10)))
      pump_.Check();
  }
  split.pieces.clear();
  split.pieces.shrink_to_fit();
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

  // What the readers carried from the file before, which the worker read
  // without.
  if (!to.carried.ReadsAlike(part.carried))
    return false;
  // The worker's SIP stores hold what its listed messages registered: a
  // reader registers a message in the step that lists it (ListSipMessage).
  const size_t messagesBefore = static_cast<size_t>(to.msgList->GetNumMessages());
  const size_t h225Before = static_cast<size_t>(to.h225msgList->GetNumMessages());
  const size_t callsBefore = static_cast<size_t>(to.parseCallList->GetNumCalls());
  to.MergeFrom(part, w.readRows, lc_.parse.debugLog);
  messageRuns_.push_back({messagesBefore, std::move(w.messageOrder)});
  h225Runs_.push_back({h225Before, std::move(w.h225Order)});
  callRuns_.push_back({callsBefore, std::move(w.callOrder)});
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
  ParseState& state = state_;
  const MessageList* h225Before = state.h225msgList.get();
  const CallList* callsBefore = state.parseCallList.get();
  for (const PostLoadStep& step : PostLoadSteps()) {
    if (step.run)
      step.run(ctx);
  }
  state.sip.sipSessionData.CorrelateSessionData();
  // The time orders the workers took hold while the steps kept the lists
  // (they may replace one, or add at its end).
  if (state.h225msgList.get() != h225Before)
    h225Runs_.clear();
  if (state.parseCallList.get() != callsBefore)
    callRuns_.clear();
  const bool byGmt = lc_.sortWithTimezone;
  state.msgList->SortByTimestamp(byGmt, std::move(messageRuns_));
  state.h225msgList->SortByTimestamp(byGmt, std::move(h225Runs_));
  state.parseCallList->SortByTimestamp(std::move(callRuns_));
  progress.SetTextLine1("Finished");
  progress.SetTextLine2("");
}

void Load::HandOver() {
  LoadTarget* target = host_.Target();
  if (!target)
    return;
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

    const bool parallel =
        plan_.parallel && (count_ > 1 || IsLargeFile(plan_.files[0], plan_.pieceBytes));
    std::vector<std::filesystem::path> deferred =
        parallel ? ReadInParallel(counted) : ReadInOrder(counted);
    const auto firstPassFiles = count_ - static_cast<int64_t>(deferred.size());
    if (parallel && !deferred.empty())
      ReadDeferredInParallel(deferred, firstPassFiles);
    else
      ReadDeferredInOrder(deferred, firstPassFiles);
    ClosingPasses(plan_.fromFolder ? count_ : static_cast<int64_t>(deferred.size()));
  }

  // A load of calling-environment files is not a trace without messages:
  // its (empty) list is handed over.
  if (state_.msgList->GetNumMessages() == 0 && !callingEnvironmentSeen_) {
    if (LoadTarget* target = host_.Target()) {
      target->SetLinesProcessedText(LinesProcessedText(state_.linesProcessed));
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
                     const MessagesToRead& switches, ArrayIterator* lines, int64_t kind) {
  RunReader(lc.readers, lc.parse, file, switches, lines, kind);
  ReportLinesProcessed(lc);
  return kind;
}

} // namespace sorvane
