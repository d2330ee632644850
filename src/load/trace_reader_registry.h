// The one table from trace kind to the reader of that kind, and the steps
// that run after all files of a load.
//
// A reader registers itself by putting its function into its kind's row of
// kTraceReaders in trace_reader_registry.cpp (and including its header there),
// with the type of what it carries from one file to the next, if anything.
// The application keeps one TraceReaderTable; tests put stand-in readers into
// their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/message.h"
#include "core/message_kinds.h"
#include "input/array_iterator.h"
#include "parsers/carried_state.h"

namespace sorvane {

struct ParseContext;

// A trace reader: adds what it finds in the file to the load's parse state.
// Readers of binary files (and of calling-environment files) get an empty
// `lines` and open `file->path` themselves.
using TraceReader = void (*)(const ParseContext& ctx, ArrayIterator& lines,
                             const SourceFileRef& file, const MessagesToRead& switches);

struct TraceReaderEntry {
  int64_t kind;
  std::string_view trace; // what the kind stands for
  bool readsLines;        // false: the reader takes the file alone
  TraceReader reader;     // nullptr while the kind has no reader yet
  // The reader reaches nothing but its context: a parallel load may run it
  // on a worker thread (stand-in readers only when they say so).
  bool onWorkers = false;
  // The reader unmasks its lines with the calling environment, which the
  // load's calling-environment files fill.
  bool consultsEnvironment = false;
  // What the reader carries from one file to the next (its own state type,
  // see carried_state.h); none when it carries nothing.
  const CarriedKind& (*carries)() = nullptr;
  // A large file of this kind may be read in pieces on several workers, a
  // piece beginning at a line this says starts an entry; none when the
  // reader carries what one entry leaves to the next outside `carries`.
  bool (*splitsAt)(std::string_view line) = nullptr;
  // Ends a file read in pieces, on the load's state once its last piece is
  // merged: what the reader's end step does with what all the pieces
  // carried, which the last piece alone may lack.
  void (*endsPieces)(const ParseContext& ctx) = nullptr;
  // A large binary file of this kind may be read in pieces on several
  // workers: where the pieces start (at most `count`; fewer than two: none),
  // and the reading of one, from byte `from` to byte `to` (UINT64_MAX: the
  // file's end), which says whether the piece after it may be read apart.
  std::vector<uint64_t> (*piecesAt)(const std::filesystem::path& file, size_t count) = nullptr;
  bool (*readsPiece)(const ParseContext& ctx, const SourceFileRef& file, uint64_t from,
                     uint64_t to) = nullptr;
  // Tells what reading the file whole ends with, for the counts its pieces
  // left in their seams (PieceSeam::tally), summed over the file.
  void (*tellsTally)(const ParseContext& ctx, const SourceFileRef& file,
                     const std::vector<int64_t>& tally) = nullptr;
};

class TraceReaderTable {
public:
  // The row of a kind; none for kinds that nothing reads (-1, 0, 9, 20, 23...).
  std::optional<TraceReaderEntry> Find(int64_t kind) const;
  static std::span<const TraceReaderEntry> Rows();

private:
  friend class ScopedTraceReader;
  struct Override {
    int64_t kind;
    TraceReader reader;
    bool onWorkers;
  };
  std::vector<Override> overrides_;
};

// Puts another reader in a kind's row of the table until the object is
// destroyed (tests drive the load with stand-in readers this way).
class ScopedTraceReader {
public:
  // `onWorkers`: the stand-in reaches nothing but its context.
  ScopedTraceReader(TraceReaderTable& table, int64_t kind, TraceReader reader,
                    bool onWorkers = false);
  ~ScopedTraceReader();
  ScopedTraceReader(const ScopedTraceReader&) = delete;
  ScopedTraceReader& operator=(const ScopedTraceReader&) = delete;

private:
  TraceReaderTable& table_;
  int64_t kind_;
};

// Closing step of a load that needs every file (run when set).
struct PostLoadStep {
  std::string_view name;
  void (*run)(const ParseContext& ctx);
  // The step reads and changes neither the message list nor its messages:
  // it may run while the list is sorted, after the steps that do.
  bool leavesMessages = false;
};
std::span<const PostLoadStep> PostLoadSteps();

} // namespace sorvane
