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
#include "core/interned_text.h"
#include "core/page_buffer.h"
#include "core/parallel_work.h"
#include "core/text_spill.h"
#include "load/load_host.h"
#include "load/marker_chain.h"
#include "load/time_remaining.h"
#include "load/trace_kind_detector.h"
#include "load/trace_reader_registry.h"
#include "parsers/file_split.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

namespace {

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

// Bytes [from, to) of a binary file read as one piece (`to` UINT64_MAX: to
// the file's end).
struct BytePiece {
  uint64_t from = 0;
  uint64_t to = UINT64_MAX;
  bool first = false; // the file's first piece
};

// Runs the reader of `kind` into `ctx`; kinds without a reader have their
// lines counted.
// `announce`: false for the later pieces of a file read in pieces, whose
// file the first piece has named.
// `bytes`: the piece of a binary file to read, for a kind that reads pieces.
void RunReader(const TraceReaderTable& readers, const ParseContext& ctx, const SourceFileRef& file,
               const MessagesToRead& switches, ArrayIterator* lines, int64_t kind,
               bool announce = true, const BytePiece* bytes = nullptr) {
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
    if (bytes && entry->readsPiece) {
      if (!entry->readsPiece(ctx, file, bytes->from, bytes->to))
        state.carried.Get<PieceSeam>().entryGoesOn = true;
    } else {
      entry->reader(ctx, input, file, switches);
    }
#ifndef NDEBUG
    // A reader's carried state is named in its row, which is how a load on
    // workers knows to keep it.
    for (const CarriedKind* carried : state.carried.Kinds())
      assert((std::find(before.begin(), before.end(), carried) != before.end() ||
              (entry->carries && &entry->carries() == carried) ||
              ((entry->splitsAt || entry->readsPiece) && &CarriedKindOf<PieceSeam>() == carried)) &&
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

// Consecutive files a worker read one after another into one state, as
// reading them here would. The load checks the run against what the files
// before it left, and merges it, once: at its first file's turn. A run that
// does not read alike is read again here, file by file.
struct WorkerRun {
  enum class Merge { kPending, kMerged, kReadAgain };
  Merge merge = Merge::kPending;
  // A file's reading failed past its reader's guard, leaving the state half
  // made: the run's files are read again here.
  bool broken = false;
  bool consultsEnvironment = false; // a file was read with `environment`, a copy
  bool readerFailed = false;        // a file's reader failed
  PickLists pickLists;
  IpAddrDescriptionMap aliases;
  CallingEnvironment environment;
  ParseState state;
  // The debug-log rows of the run's files in order: each file's detection,
  // reading, lines processed and failure. A file's "Lines Processed" row
  // lacks the load's count (added at the merge).
  std::vector<std::string> rows;
  struct LinesRow {
    size_t row;
    int64_t linesAfter; // the run's lines after the file
  };
  std::vector<LinesRow> linesRows;
  int64_t linesBefore = 0; // the load's lines before the run, once merged
  // The time orders of the state's lists, taken on the worker for the sort
  // at the end of the load.
  std::vector<TimeKey> messageOrder;
  std::vector<TimeKey> h225Order;
  std::vector<TimeKey> callOrder;
};

// One file of a parallel load as a worker leaves it: its kind, and when its
// reader may run on a worker, the run it was read in and what the load
// tells of it at its turn. The debug-log rows are kept apart until the file
// is merged.
struct WorkerFile {
  DetectedFile detected;
  std::vector<std::string> detectRows;
  std::shared_ptr<WorkerRun> run;            // none: not read on a worker
  std::optional<ArrayIterator> linesAtStart; // for reading the file again in order
  bool readerFailed = false;
  std::string readerError;
  int64_t linesAfter = 0;         // the run's lines after the file
  std::string failure;            // what the file could not use, reported after it
  std::optional<BytePiece> bytes; // a piece of a binary file
};

// Whether `w`, a piece of a file, begins or ends the file.
bool FirstPiece(const WorkerFile& w) {
  return w.bytes ? w.bytes->first : !w.linesAtStart || StartsFile(*w.linesAtStart);
}
bool LastPiece(const WorkerFile& w) {
  return w.bytes ? w.bytes->to == UINT64_MAX : !w.linesAtStart || ReachesFileEnd(*w.linesAtStart);
}

// Files whose reader consults the calling environment (CSF client logs,
// Webex App logs) are read after every other file, when the environment is whole.
bool IsHeldBack(const TraceReaderTable& readers, const LoadPlan& plan, int64_t kind) {
  if (!plan.deferClientLogs)
    return false;
  const std::optional<TraceReaderEntry> entry = readers.Find(kind);
  return entry && entry->consultsEnvironment;
}

// Whether the files read into `part` used a carried value they had not
// written. Probed with the state they leave, which holds a value wherever
// they left one: a value they left empty is not seen as used.
bool UsesWhatItStartedFrom(const CarriedStates& part) {
  CarriedStates after;
  after.CarryOn(part);
  return !after.ReadsAlike(part);
}

// On a worker: the files of one task, each detected, and those whose reader
// may run on a worker read (binary kinds' readers open them themselves).
// Consecutive such files go into one run, in file order; a file that is not
// read here, or is held back, ends the run. Touches nothing of the load but
// the files' results (the log rows go to captures; the calling environment
// is a copy). The runs of one task make their messages in one arena.
class WorkerBatch {
public:
  WorkerBatch(const LoadContext& lc, const LoadPlan& plan, const CallingEnvironment& environment,
              bool firstPass)
      : lc_(lc), plan_(plan), environment_(environment), firstPass_(firstPass) {}
  WorkerBatch(const WorkerBatch&) = delete;
  WorkerBatch& operator=(const WorkerBatch&) = delete;

  // Detects and, where it may, reads `file` into `w`.
  void Read(const std::filesystem::path& file, WorkerFile& w);
  // Reads, where it may, a file whose kind `w` holds.
  void ReadDetected(const std::filesystem::path& file, WorkerFile& w);
  // Reads one piece of a file already detected (`w.detected.lines` or
  // `w.bytes` the piece) in a run of its own; `source` names the whole file.
  void ReadPiece(const std::filesystem::path& file, WorkerFile& w, const SourceFileRef& source);
  // A file's reading failed past its reader's guard: the open run is
  // read again at its turn.
  void Break() {
    if (run_)
      run_->broken = true;
    EndRun();
  }
  // Ends the open run, taking its rows and time orders.
  void EndRun();

private:
  void BeginRun();
  // `source`: set for a piece of a file, which names the whole file.
  void ReadInRun(const std::filesystem::path& file, WorkerFile& w, bool consultsEnvironment,
                 const SourceFileRef& source = nullptr);

  const LoadContext& lc_;
  const LoadPlan& plan_;
  const CallingEnvironment& environment_;
  const bool firstPass_;
  std::shared_ptr<MessageArena> arena_;
  std::shared_ptr<WorkerRun> run_;
  std::optional<DebugLogCapture> rows_;
};

void WorkerBatch::Read(const std::filesystem::path& file, WorkerFile& w) {
  DebugLog& log = lc_.parse.debugLog;
  {
    DebugLogCapture rows;
    w.detected = DetectTraceKind(log, file, {});
    w.detectRows = rows.Take();
  }
  ReadDetected(file, w);
}

void WorkerBatch::ReadDetected(const std::filesystem::path& file, WorkerFile& w) {
  const std::optional<TraceReaderEntry> entry =
      w.detected.kind == kTraceUnreadable ? std::nullopt : lc_.readers.Find(w.detected.kind);
  if (!entry || !entry->onWorkers || !entry->reader || (entry->readsLines && !w.detected.lines)) {
    EndRun();
    return;
  }
  // A held-back file is read apart, for the second pass.
  const bool apart = firstPass_ && IsHeldBack(lc_.readers, plan_, w.detected.kind);
  if (apart)
    EndRun();
  const bool first = !run_;
  ReadInRun(file, w, entry->consultsEnvironment);
  // A run's first file that used what the run started from is likely to be
  // read again at its turn: the files after it make a run of their own, so
  // that they are not read again with it.
  if (apart || (first && UsesWhatItStartedFrom(run_->state.carried)))
    EndRun();
}

void WorkerBatch::ReadPiece(const std::filesystem::path& file, WorkerFile& w,
                            const SourceFileRef& source) {
  EndRun();
  ReadInRun(file, w, false, source);
  EndRun();
}

void WorkerBatch::BeginRun() {
  run_ = std::make_shared<WorkerRun>();
  ParseState& state = run_->state;
  state = ParseState::Empty(&run_->pickLists, &lc_.parse.debugLog);
  state.ShareTextsOf(lc_.parse.state);
  state.TakeOver();
  if (arena_)
    state.UseArena(arena_);
  else
    arena_ = state.Arena();
  state.pendingMGCPTransactions->DeferPairing();
  run_->aliases.RecordLearnt();
  rows_.emplace();
}

void WorkerBatch::ReadInRun(const std::filesystem::path& file, WorkerFile& w,
                            bool consultsEnvironment, const SourceFileRef& source) {
  if (!run_)
    BeginRun();
  WorkerRun& run = *run_;
  w.run = run_;
  w.linesAtStart = w.detected.lines;
  // The pieces of a file share its text: none gives any back.
  const bool piece = source != nullptr;
  if (w.detected.lines && !piece)
    w.detected.lines->AllowRelease(); // a reading again takes the file anew (MergeFile)
  else if (w.detected.lines)
    w.detected.lines->AllowReleaseInside(); // a reading in order takes it anew (ReadRestInOrder)
  if (consultsEnvironment && !run.consultsEnvironment) {
    run.consultsEnvironment = true;
    run.environment = environment_;
  }
  DebugLog& log = lc_.parse.debugLog;
  for (const std::string& row : w.detectRows)
    rows_->Add(row);
  const ParseContext ctx{run.state,
                         run.pickLists,
                         log,
                         run.aliases,
                         run.environment,
                         lc_.parse.sipFlavours,
                         lc_.parse.qsig,
                         lc_.parse.defaultUtcOffsetSeconds,
                         lc_.parse.cdrTimes};
  try {
    RunReader(lc_.readers, ctx, piece ? source : SourceOf(file), plan_.switches,
              w.detected.lines ? &*w.detected.lines : nullptr, w.detected.kind,
              !piece || FirstPiece(w), w.bytes ? &*w.bytes : nullptr);
  } catch (const std::exception& e) {
    LogIntake(log, std::string(" Reader failed: ") + e.what());
    w.readerFailed = true;
    w.readerError = e.what();
    run.readerFailed = true;
  }
  if (w.readerFailed)
    return;
  // A piece before the last tells nothing of the file: its lines and what
  // it could not use are told after the last. One that found a failure is
  // read again in order.
  if (piece && !LastPiece(w)) {
    if (!run.state.fileFailure.empty())
      run.broken = true;
    return;
  }
  // In the order reading the file here reports them; the failure of a file
  // whose reader failed is reported after the next one, as it is there.
  w.linesAfter = run.state.linesProcessed;
  run.linesRows.push_back({rows_->Count(), w.linesAfter});
  LogIntake(log, " Lines Processed: ");
  if (!run.state.fileFailure.empty()) {
    w.failure = std::move(run.state.fileFailure);
    run.state.fileFailure.clear();
    LogIntake(log, " " + w.failure);
  }
}

void WorkerBatch::EndRun() {
  if (!run_)
    return;
  WorkerRun& run = *run_;
  run.rows = rows_->Take();
  rows_.reset();
  if (!run.readerFailed && !run.broken) {
    run.messageOrder = run.state.msgList->TimeOrder(lc_.sortWithTimezone);
    run.h225Order = run.state.h225msgList->TimeOrder(lc_.sortWithTimezone);
    run.callOrder = run.state.parseCallList->TimeOrder();
  }
  run_.reset();
}

// The file's size; 0 where it cannot be told.
uint64_t FileBytes(const std::filesystem::path& file) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : static_cast<uint64_t>(size);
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

std::vector<FileBatch> BatchFiles(const std::vector<std::filesystem::path>& paths,
                                  uint64_t batchBytes) {
  std::vector<FileBatch> batches;
  for (size_t i = 0; i < paths.size(); ++i) {
    const uint64_t bytes = FileBytes(paths[i]);
    if (batches.empty() || batches.back().bytes + bytes > batchBytes ||
        batches.back().end - batches.back().first >= kBatchFiles)
      batches.push_back({i, i, 0});
    batches.back().end = i + 1;
    batches.back().bytes += bytes;
  }
  return batches;
}

// A large file is read in pieces of about this size, each on a worker.
constexpr uint64_t kPieceBytes = uint64_t{8} << 20;
// Pieces at most of a file cut among more files than workers.
constexpr uint64_t kPiecesAmongMany = 3;

// A file of a batch of its own that may be read in pieces: the worker that
// detects it cuts it at entry starts; the workers of the other pieces wait
// for the cut, then read one piece each.
struct SplitFile {
  size_t firstSlot = 0;
  size_t slots = 0; // pieces at most
  // A file that is not cut is read whole on the worker; the load's only
  // file is read here instead, as it would be without workers.
  bool alone = false;
  std::mutex mutex;
  std::condition_variable cutMade;
  bool cut = false;
  int64_t kind = 0;
  std::filesystem::path path;
  SourceFileRef source;
  std::unique_ptr<WorkerFile> detected;           // the first piece's detection
  std::vector<ArrayIterator> pieces;              // of a text file
  std::vector<uint64_t> starts;                   // of a binary file's pieces
  std::vector<std::unique_ptr<WorkerFile>> reads; // one per piece
  // Pieces the file is cut into; fewer than two: it is read whole.
  size_t Count() const { return std::max(pieces.size(), starts.size()); }
  // Piece `k` of a text file, read into `w`, gives its lines' text back but
  // for its first line: no other piece reads them, and a reading in order
  // from a piece takes the file anew once any text is given back.
  void GiveBack(size_t k, const WorkerFile& w) const {
    if (k >= pieces.size() || w.readerFailed || !pieces[k].Lines())
      return;
    pieces[k].Lines()->ReleaseLines(static_cast<size_t>(pieces[k].counter) + 1,
                                    static_cast<size_t>(pieces[k].size) + 1);
  }
  // Gives `w` piece `k`.
  void Hand(size_t k, WorkerFile& w) const {
    if (k < pieces.size()) {
      w.detected.lines = pieces[k];
      return;
    }
    w.detected.lines.reset();
    w.bytes = BytePiece{.from = starts[k],
                        .to = k + 1 < starts.size() ? starts[k + 1] : UINT64_MAX,
                        .first = k == 0};
  }
};

// One job of the workers: a batch, or one piece of a split file.
struct WorkSlot {
  size_t batch = 0;
  size_t piece = 0;
  uint64_t bytes = 0;
  size_t files = 0;
};

// Into how many pieces each batch may be cut: a batch of one large file into
// pieces of about `pieceBytes`, where cutting pays. With fewer batches than
// workers it always does. With more, the workers take whole files while any
// is left; only near the end do they run out, so only the last `workers`
// batches are cut, each in a few pieces that the workers done first take.
std::vector<size_t> PiecesOfBatches(const std::vector<FileBatch>& batches, uint64_t pieceBytes,
                                    size_t workers) {
  std::vector<size_t> pieces(batches.size(), 1);
  const bool many = batches.size() >= workers;
  for (size_t b = 0; b < batches.size(); ++b) {
    const FileBatch& batch = batches[b];
    if (batch.end - batch.first != 1 || (many && b + workers < batches.size()))
      continue;
    // Each piece makes its messages in an arena of its own: a few pieces a
    // worker keep the workers busy without many arenas' open blocks; among
    // many files, each piece also costs a merge of its own.
    const uint64_t most = many ? kPiecesAmongMany : uint64_t{2} * workers;
    pieces[b] = static_cast<size_t>(std::min(most, (batch.bytes + pieceBytes - 1) / pieceBytes));
  }
  return pieces;
}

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
  return FileBytes(file) > (pieceBytes ? pieceBytes : kPieceBytes);
}

// How far the workers may read ahead of the merging: the batch merged next
// and the ones after it, while all of them stay within these bounds.
struct ReadAhead {
  uint64_t bytes;
  size_t files;
  size_t batches;
};

// Bytes grow with the workers, 64 MB each: the text of a file a worker has
// passed is given back as it reads, so a file of that size per worker costs
// little more than its messages, and a load of a few large files keeps every
// worker busy instead of leaving some to wait for the first file's merge.
ReadAhead ReadAheadLimits() {
  return {.bytes = std::max(uint64_t{128} << 20, (uint64_t{64} << 20) * WorkerCap()),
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
  void KeepPacked();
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
  // Adds a file a worker detected, and read if it could, at its turn; a
  // held-back file's reading is kept in `heldBackReads_` for the second pass
  // (and `w` left empty).
  void MergeFile(const std::filesystem::path& file, std::unique_ptr<WorkerFile>& w,
                 std::vector<std::filesystem::path>* deferred);
  bool MergeRun(WorkerRun& run);
  // Makes room in the load's message list for what the files still to merge
  // are likely to add, judged by the files merged so far, before `part`
  // joins it.
  void ReserveAhead(const ParseState& part);
  // On a worker: slot `piece` of a split file. The first detects the file
  // and cuts it; the others wait for the cut and read their piece. Touches
  // nothing of the load but `split`.
  void ReadSplitSlot(const std::filesystem::path& file, SplitFile& split, size_t piece,
                     const CallingEnvironment& environment, bool firstPass) const;
  // Adds the pieces of a split file in order, as reading the file here
  // would; from a piece whose reading depends on what the pieces before it
  // left, the rest of the file is read here.
  // `reap` frees what is in `merged` off this thread.
  void MergePieces(SplitFile& split, ParallelWork& work, const std::function<void(size_t)>& admit,
                   std::vector<std::unique_ptr<WorkerFile>>& merged,
                   const std::function<void()>& reap);
  // Reads the split file here from its piece `k` on; `tally`: what the
  // pieces before it counted (PieceSeam::tally), told with the rest's.
  void ReadRestInOrder(const SplitFile& split, size_t k, const std::vector<int64_t>& tally);
  // Tells the file's counts summed over its pieces, where its reader has
  // any, in the rows of its last piece's run, before its lines.
  void TellTally(WorkerRun& last, const SplitFile& split, const std::vector<int64_t>& tally) const;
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
  // The bytes of the files the workers read in this pass, and of those the
  // merging has reached; the messages the list held when the pass began.
  uint64_t workerBytes_ = 0;
  uint64_t bytesReached_ = 0;
  uint64_t messagesBeforePass_ = 0;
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
  KeepPacked();
}

// What the program keeps across loads (pick lists, address descriptions,
// the debug log) was made among the dropped load's blocks, and a page that
// holds any of it stays resident: all of it is set aside, the freed memory
// given back, and made again, packed into few pages, before the next file
// is read.
void Load::KeepPacked() {
  TextSpill spill;
  lc_.parse.pickLists.SpillTo(spill);
  lc_.parse.deviceAliasList.SpillTo(spill);
  lc_.parse.debugLog.SpillTo(spill);
  ReturnFreedMemory();
  lc_.parse.pickLists.RefillFrom(spill);
  lc_.parse.deviceAliasList.RefillFrom(spill);
  lc_.parse.debugLog.RefillFrom(spill);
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
  lines.AllowRelease(); // the file's last reading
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
// small files a task, read into one state where they may be); this thread
// shows the progress, lets the windows' events run while it waits, and
// merges each file once the files before it are merged. Files that no
// worker reads are read here at their turn. The batches read ahead of the
// merging are bounded in files and bytes, so that what waits to be merged
// stays small.
void Load::ReadOnWorkers(const std::vector<std::filesystem::path>& paths,
                         const std::function<void(size_t)>& announce,
                         std::vector<std::filesystem::path>* deferred,
                         std::vector<std::unique_ptr<WorkerFile>>* early) {
  const size_t n = paths.size();
  // What the files before leave for the readers that consult it; a run read
  // with another is read again here (see MergeRun).
  const CallingEnvironment environment = lc_.parse.callingEnvironment;
  const bool firstPass = deferred != nullptr;
  const std::vector<FileBatch> batches =
      BatchFiles(paths, plan_.batchBytes ? plan_.batchBytes : kBatchBytes);
  const ReadAhead ahead = ReadAheadLimits();
  // A batch of one large file takes a slot per piece it may be cut into.
  const uint64_t pieceBytes = plan_.pieceBytes ? plan_.pieceBytes : kPieceBytes;
  assert(pieceBytes > 0);
  std::vector<WorkSlot> slots;
  std::vector<size_t> batchSlot(batches.size() + 1);
  std::vector<std::unique_ptr<SplitFile>> splits(batches.size());
  const std::vector<size_t> cuts = PiecesOfBatches(batches, pieceBytes, WorkerCap());
  for (size_t b = 0; b < batches.size(); ++b) {
    batchSlot[b] = slots.size();
    const FileBatch& batch = batches[b];
    const size_t count = cuts[b];
    // A held-back file read in the first pass is not read again.
    const bool readEarly = early && (*early)[batch.first];
    if (count >= 2 && !readEarly) {
      splits[b] = std::make_unique<SplitFile>();
      splits[b]->firstSlot = slots.size();
      splits[b]->slots = count;
      splits[b]->alone = batches.size() == 1;
      for (size_t k = 0; k < count; ++k)
        slots.push_back({b, k, batch.bytes / count, k == 0 ? size_t{1} : 0});
    } else {
      slots.push_back({b, 0, batch.bytes, batch.end - batch.first});
    }
  }
  batchSlot[batches.size()] = slots.size();

  workerBytes_ = 0;
  bytesReached_ = 0;
  messagesBeforePass_ =
      state_.msgList ? static_cast<uint64_t>(state_.msgList->GetNumMessages()) : 0;
  for (const FileBatch& batch : batches)
    workerBytes_ += batch.bytes;

  std::vector<std::unique_ptr<WorkerFile>> files(n);
  // Why reading a file on a worker failed past its reader's guard.
  std::vector<std::optional<std::string>> failures(n);
  // Ends after the workers are joined: what their heaps kept goes back.
  WideThreadHeaps wideHeaps;
  // Declared after the files it fills: stopped and joined before they go.
  ParallelWork work(
      slots.size(), WorkerCap(),
      [&](size_t s) {
        wideHeaps.Join();
        const size_t b = slots[s].batch;
        if (splits[b]) {
          const size_t i = batches[b].first;
          try {
            ReadSplitSlot(paths[i], *splits[b], slots[s].piece, environment, firstPass);
          } catch (const std::exception& e) {
            if (slots[s].piece == 0)
              failures[i] = e.what();
          } catch (...) {
            if (slots[s].piece == 0)
              failures[i] = "unknown exception";
          }
          return;
        }
        WorkerBatch batch(lc_, plan_, environment, firstPass);
        for (size_t i = batches[b].first; i < batches[b].end; ++i) {
          if (early && (*early)[i]) {
            std::unique_ptr<WorkerFile>& read = (*early)[i];
            const WorkerRun& run = *read->run;
            if (!run.consultsEnvironment || run.environment == environment) {
              // A run of its own, read in the first pass.
              batch.EndRun();
              files[i] = std::move(read);
              continue;
            }
            read.reset();
          }
          files[i] = std::make_unique<WorkerFile>();
          WorkerFile& w = *files[i];
          try {
            batch.Read(paths[i], w);
          } catch (const std::exception& e) {
            failures[i] = e.what();
            batch.Break();
          } catch (...) {
            failures[i] = "unknown exception";
            batch.Break();
          }
        }
        batch.EndRun();
      },
      0,
      [&] {
        // A file's later pieces wait for the whole files beside them.
        std::vector<char> follows(slots.size());
        for (size_t s = 0; s < slots.size(); ++s)
          follows[s] = slots[s].piece > 0;
        return follows;
      }());
  // Lets the workers read ahead of slot `s`, the one merged next. A file cut
  // among more files than workers counts as one batch, so that the files
  // after it begin beside its pieces; with fewer, each piece counts.
  const bool piecesCount = batches.size() < WorkerCap();
  auto admit = [&](size_t s) {
    uint64_t bytes = 0;
    size_t count = 0;
    size_t batchesAhead = 0;
    size_t end = s;
    for (; end < slots.size(); ++end) {
      bytes += slots[end].bytes;
      count += slots[end].files;
      batchesAhead += piecesCount || slots[end].piece == 0;
      if (end > s && (bytes > ahead.bytes || count > ahead.files || batchesAhead > ahead.batches))
        break;
    }
    work.Admit(end);
  };

  // A merged batch's worker states (text buffers, line indexes, lists) are
  // freed off this thread, one batch after the other; freeing ends before
  // the load does.
  std::jthread reaper;
  std::vector<std::unique_ptr<WorkerFile>> merged;
  auto reap = [&] {
    if (merged.empty())
      return;
    reaper = std::jthread([m = std::move(merged)]() mutable { m.clear(); }); // joins the one before
    merged.clear();
  };

  for (size_t b = 0; b < batches.size(); ++b) {
    admit(batchSlot[b]);
    bytesReached_ += batches[b].bytes;
    const size_t deferredBefore = deferred ? deferred->size() : 0;
    bool waited = false;
    for (size_t i = batches[b].first; i < batches[b].end; ++i) {
      const std::filesystem::path& file = paths[i];
      announce(i);
      if (!waited) {
        while (!work.WaitFor(batchSlot[b], std::chrono::milliseconds(10)))
          pump_.Check();
        waited = true;
      }
      if (splits[b] && !failures[i]) {
        if (splits[b]->Count() >= 2) {
          MergePieces(*splits[b], work, admit, merged, reap);
          continue;
        }
        files[i] = std::move(splits[b]->detected);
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
        if (deferred && IsDeferred(detected.kind)) { // the first pass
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
    // The held-back files' messages join in the second pass: their bytes
    // are still to come.
    for (size_t d = deferredBefore; deferred && d < deferred->size(); ++d)
      bytesReached_ -= std::min(bytesReached_, FileBytes((*deferred)[d]));
    reap();
  }
}

void Load::ReadSplitSlot(const std::filesystem::path& file, SplitFile& split, size_t piece,
                         const CallingEnvironment& environment, bool firstPass) const {
  WorkerBatch batch(lc_, plan_, environment, firstPass);
  if (piece == 0) {
    auto w = std::make_unique<WorkerFile>();
    std::vector<ArrayIterator> pieces;
    std::vector<uint64_t> starts;
    try {
      {
        DebugLogCapture rows;
        w->detected = DetectTraceKind(lc_.parse.debugLog, file, {});
        w->detectRows = rows.Take();
      }
      const std::optional<TraceReaderEntry> entry = lc_.readers.Find(w->detected.kind);
      const bool apart = entry && entry->onWorkers && entry->reader &&
                         !entry->consultsEnvironment &&
                         !IsHeldBack(lc_.readers, plan_, w->detected.kind);
      if (apart && entry->splitsAt && entry->readsLines && w->detected.lines)
        pieces = CutIntoPieces(*w->detected.lines, entry->splitsAt, split.slots);
      else if (apart && entry->piecesAt && entry->readsPiece && !entry->readsLines)
        starts = entry->piecesAt(file, split.slots);
    } catch (...) {
      pieces.clear();
      starts.clear();
    }
    if (starts.size() < 2)
      starts.clear();
    {
      const std::lock_guard lock(split.mutex);
      split.pieces = std::move(pieces);
      split.starts = std::move(starts);
      split.path = file;
      split.source = SourceOf(file);
      split.kind = w->detected.kind;
      split.reads.resize(split.Count());
      split.cut = true;
    }
    split.cutMade.notify_all();
    if (split.Count() < 2) {
      // Read whole, as a batch of its own. A file alone is read on this
      // thread at its turn, but one held back for the second pass is read
      // here: that pass then takes this reading, not the file once more.
      if (!split.alone || (firstPass && IsHeldBack(lc_.readers, plan_, w->detected.kind))) {
        batch.ReadDetected(file, *w);
        batch.EndRun();
      }
      split.detected = std::move(w);
      return;
    }
    split.Hand(0, *w);
    batch.ReadPiece(file, *w, split.source);
    split.GiveBack(0, *w);
    split.reads[0] = std::move(w);
    return;
  }
  {
    std::unique_lock lock(split.mutex);
    split.cutMade.wait(lock, [&] { return split.cut; });
    if (piece >= split.Count())
      return;
  }
  auto w = std::make_unique<WorkerFile>();
  w->detected.kind = split.kind;
  split.Hand(piece, *w);
  batch.ReadPiece(file, *w, split.source);
  split.GiveBack(piece, *w);
  split.reads[piece] = std::move(w);
}

void Load::TellTally(WorkerRun& last, const SplitFile& split,
                     const std::vector<int64_t>& tally) const {
  const std::optional<TraceReaderEntry> entry = lc_.readers.Find(split.kind);
  if (!entry || !entry->tellsTally)
    return;
  DebugLogCapture told;
  entry->tellsTally(lc_.parse, split.source, tally);
  std::vector<std::string> rows = told.Take();
  if (rows.empty())
    return;
  const size_t at = last.linesRows.empty() ? last.rows.size() : last.linesRows.back().row;
  last.rows.insert(last.rows.begin() + static_cast<std::ptrdiff_t>(at),
                   std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  if (!last.linesRows.empty())
    last.linesRows.back().row += rows.size();
}

void Load::ReadRestInOrder(const SplitFile& split, size_t k, const std::vector<int64_t>& tally) {
  const SourceFileRef& source = split.source;
  ArrayIterator rest;
  std::optional<BytePiece> bytes;
  if (k < split.pieces.size()) {
    rest = split.pieces[k];
    rest.size = split.pieces.back().size;
    if (rest.Lines() && rest.Lines()->GaveBackLines()) {
      // Pieces gave their text back: the file is taken anew, its detection
      // rows already logged, and read on from the piece's first line.
      const int64_t from = rest.counter;
      DebugLogCapture logged;
      DetectedFile again =
          DetectTraceKind(lc_.parse.debugLog, split.path, [this] { pump_.Check(); });
      rest = again.lines ? *again.lines : ArrayIterator();
      rest.counter = std::min(from, rest.size + 1);
    }
  } else {
    bytes = BytePiece{.from = split.starts[k], .to = UINT64_MAX, .first = k == 0};
  }
  rest.SetEventPump(&pump_);
  try {
    RunReader(lc_.readers, lc_.parse, source, plan_.switches, &rest, split.kind, k == 0,
              bytes ? &*bytes : nullptr);
    if (const PieceSeam* found = state_.carried.Find<PieceSeam>(); found && !found->tally.empty()) {
      PieceSeam& seam = state_.carried.Get<PieceSeam>();
      std::vector<int64_t> sum = tally;
      AddTally(sum, seam.tally);
      seam.tally.clear();
      const std::optional<TraceReaderEntry> entry = lc_.readers.Find(split.kind);
      if (entry && entry->tellsTally)
        entry->tellsTally(lc_.parse, source, sum);
    }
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
                       std::vector<std::unique_ptr<WorkerFile>>& merged,
                       const std::function<void()>& reap) {
  const size_t count = split.Count();
  auto waitForAll = [&] {
    const size_t endSlot = split.firstSlot + split.slots;
    admit(endSlot - 1);
    for (size_t slot = split.firstSlot; slot < endSlot; ++slot) {
      while (!work.WaitFor(slot, std::chrono::milliseconds(10)))
        pump_.Check();
    }
  };
  std::vector<int64_t> tally; // of the pieces merged
  for (size_t k = 0; k < count; ++k) {
    const size_t slot = split.firstSlot + k;
    admit(slot);
    while (!work.WaitFor(slot, std::chrono::milliseconds(10)))
      pump_.Check();
    std::unique_ptr<WorkerFile> w = std::move(split.reads[k]);
    WorkerRun* run = w ? w->run.get() : nullptr;
    const PieceSeam* seam = run ? run->state.carried.Find<PieceSeam>() : nullptr;
    const bool mergeable = run && !run->broken && !w->readerFailed && !(seam && seam->entryGoesOn);
    std::vector<int64_t> withPiece = tally;
    if (mergeable && seam)
      AddTally(withPiece, seam->tally);
    if (mergeable && k + 1 == count)
      TellTally(*run, split, withPiece);
    const bool merges = mergeable && MergeRun(*run);
    if (merges)
      tally = std::move(withPiece);
    if (k == 0 && w) {
      // The file's detection: its rows went with the piece's when merged.
      if (!merges) {
        for (const std::string& row : w->detectRows)
          lc_.parse.debugLog.Append(row);
      }
      if (!w->detected.error.empty()) {
        host_.ShowMessage(w->detected.error);
        ++errorsShown_;
      }
    }
    if (!merges) {
      // No piece of the file runs while it is read here.
      waitForAll();
      ReadRestInOrder(split, k, tally);
      if (w)
        merged.push_back(std::move(w));
      break; // the later pieces go unmerged
    }
    if (k + 1 == count) {
      if (const std::optional<TraceReaderEntry> entry = lc_.readers.Find(split.kind);
          entry && entry->endsPieces)
        entry->endsPieces(lc_.parse);
      if (LoadTarget* target = host_.Target())
        target->SetLinesProcessedText(LinesProcessedText(run->linesBefore + w->linesAfter));
      if (!w->failure.empty())
        host_.ShowMessage(w->failure);
    }
    merged.push_back(std::move(w));
    reap();
    // The text of the merged pieces is read for good: a reading in order
    // starts at a later piece.
    if (k + 1 < split.pieces.size()) {
      ArrayIterator next = split.pieces[k + 1];
      next.AllowRelease();
      next.PassedBefore(next.counter);
    }
  }
  // The pieces hold the file's lines: they go once no slot of the file runs.
  waitForAll();
  for (std::unique_ptr<WorkerFile>& read : split.reads)
    read.reset();
  split.pieces.clear();
  split.pieces.shrink_to_fit();
}

void Load::MergeFile(const std::filesystem::path& file, std::unique_ptr<WorkerFile>& owned,
                     std::vector<std::filesystem::path>* deferred) {
  WorkerFile& w = *owned;
  WorkerRun* run = w.run.get();
  const bool firstPass = deferred != nullptr;
  const bool heldBack = firstPass && IsDeferred(w.detected.kind);
  if (run && !heldBack) {
    if (run->merge == WorkerRun::Merge::kPending)
      run->merge =
          !run->broken && MergeRun(*run) ? WorkerRun::Merge::kMerged : WorkerRun::Merge::kReadAgain;
    if (run->merge == WorkerRun::Merge::kMerged) {
      // The file's rows went to the log with its run's; what the user is
      // told comes at its turn.
      if (!w.detected.error.empty()) {
        host_.ShowMessage(w.detected.error);
        ++errorsShown_;
      }
      if (w.readerFailed) {
        host_.ShowMessage(ErrorReadingText(PathToUtf8(file.filename()), w.readerError));
        ++errorsShown_;
        return;
      }
      if (LoadTarget* target = host_.Target())
        target->SetLinesProcessedText(LinesProcessedText(run->linesBefore + w.linesAfter));
      if (!w.failure.empty())
        host_.ShowMessage(w.failure);
      return;
    }
  }
  for (const std::string& row : w.detectRows)
    lc_.parse.debugLog.Append(row);
  if (!w.detected.error.empty()) {
    host_.ShowMessage(w.detected.error);
    ++errorsShown_;
  }
  if (firstPass && w.detected.kind == kTraceUnreadable)
    return;
  if (heldBack) {
    deferred->push_back(file);
    heldBackReads_.push_back(run ? std::move(owned) : nullptr);
    return;
  }
  // Not read on a worker, or read in a run that does not go on from the
  // state the files before leave: read here.
  if (run)
    w.detected.lines = w.linesAtStart;
  if (run && w.linesAtStart && w.linesAtStart->Lines() &&
      w.linesAtStart->Lines()->ReleasedBytes() > 0) {
    // The worker gave passed text back: the file is read anew, its
    // detection rows already logged.
    DebugLogCapture logged;
    w.detected = DetectTraceKind(lc_.parse.debugLog, file, [this] { pump_.Check(); });
  }
  if (Parse(file, w.detected) == kTraceCallingEnvironment && firstPass)
    callingEnvironmentSeen_ = true;
}

// Adds what a worker read in one run to the load as reading its files here
// would have; false (and nothing added) when the run's result depends on
// what the files before it left, differently from what the worker's state
// held.
bool Load::MergeRun(WorkerRun& run) {
  ParseState& to = state_;
  ParseState& part = run.state;

  // The calling environment the run's lines were unmasked with is the one
  // the files before leave.
  if (run.consultsEnvironment && run.environment != lc_.parse.callingEnvironment)
    return false;

  // What the readers carried from the file before, which the worker read
  // without.
  if (!to.carried.ReadsAlike(part.carried))
    return false;
  run.linesBefore = to.linesProcessed;
  for (const WorkerRun::LinesRow& l : run.linesRows)
    run.rows[l.row].append(std::to_string(run.linesBefore + l.linesAfter));
  // The worker's SIP stores hold what its listed messages registered: a
  // reader registers a message in the step that lists it (ListSipMessage).
  const size_t messagesBefore = static_cast<size_t>(to.msgList->GetNumMessages());
  const size_t h225Before = static_cast<size_t>(to.h225msgList->GetNumMessages());
  const size_t callsBefore = static_cast<size_t>(to.parseCallList->GetNumCalls());
  ReserveAhead(part);
  // The worker's lists fed its own pick lists in the readers' order; the
  // pick lists and the address descriptions are no store of the state.
  to.MergeFrom(
      part, run.rows, lc_.parse.debugLog,
      [&] {
        AddPickLists(lc_.parse.pickLists, std::move(run.pickLists));
        for (const IpAddrDescriptionMap::Learnt& l : run.aliases.LearntRecorded())
          lc_.parse.deviceAliasList.SetLearntDescriptionForIp(l.ip, l.description);
      },
      plan_.mergeApartFrom ? plan_.mergeApartFrom : ParseState::kMergeApartFrom);
  messageRuns_.push_back({messagesBefore, std::move(run.messageOrder)});
  h225Runs_.push_back({h225Before, std::move(run.h225Order)});
  callRuns_.push_back({callsBefore, std::move(run.callOrder)});
  return true;
}

// Growing the list a file at a time copies it and takes new pages at
// nearly every merge; room reserved ahead costs no memory until it is used.
void Load::ReserveAhead(const ParseState& part) {
  if (!state_.msgList || !part.msgList || bytesReached_ == 0 || workerBytes_ <= bytesReached_)
    return;
  MessageList& list = *state_.msgList;
  const auto held = static_cast<uint64_t>(list.GetNumMessages());
  const uint64_t before = std::min(messagesBeforePass_, held);
  // What the pass's files merged so far foretell of the rest of the pass,
  // a quarter more, and no message in fewer than 16 bytes of a file; the
  // messages of the files before (a first pass, a load added to) foretell
  // nothing of these.
  const uint64_t merged = held - before + static_cast<uint64_t>(part.msgList->GetNumMessages());
  const auto foretold =
      static_cast<uint64_t>(static_cast<double>(merged) * static_cast<double>(workerBytes_) /
                            static_cast<double>(bytesReached_));
  const uint64_t room = before + std::min(foretold + foretold / 4, merged + workerBytes_ / 16);
  list.Reserve(static_cast<size_t>(room - held));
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
    if (step.run && !step.leavesMessages)
      step.run(ctx);
  }
  const bool byGmt = lc_.sortWithTimezone;
  // The steps that leave the messages run while the message list is sorted;
  // the session links are no part of it either.
  auto stepsApart = [&, pool = state.Texts()] {
    const InternScope scope(pool);
    for (const PostLoadStep& step : PostLoadSteps()) {
      if (step.run && step.leavesMessages)
        step.run(ctx);
    }
    state.sip.sipSessionData.CorrelateSessionData();
  };
  RunBeside({stepsApart}, [&] { state.msgList->SortByTimestamp(byGmt, std::move(messageRuns_)); });
  // The time orders the workers took hold while the steps kept the lists
  // (they may replace one, or add at its end).
  if (state.h225msgList.get() != h225Before)
    h225Runs_.clear();
  if (state.parseCallList.get() != callsBefore)
    callRuns_.clear();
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
        plan_.parallel &&
        (count_ > 1 || (count_ == 1 && IsLargeFile(plan_.files[0], plan_.pieceBytes)));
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
  FixFreedMemoryThresholds();
  Load(lc, plan).Run();
}

int64_t ParseOneFile(const LoadContext& lc, const SourceFileRef& file,
                     const MessagesToRead& switches, ArrayIterator* lines, int64_t kind) {
  RunReader(lc.readers, lc.parse, file, switches, lines, kind);
  ReportLinesProcessed(lc);
  return kind;
}

} // namespace sorvane
