// The one table from trace kind to the reader of that kind, and the steps
// that run after all files of a load.
//
// A reader registers itself by putting its function into its kind's row of
// kTraceReaders in trace_reader_registry.cpp (and including its header there).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/message.h"
#include "intake/array_iterator.h"
#include "intake/message_kinds.h"

namespace sorvane {

class App;

// A trace reader: adds what it finds in the file to the App's parse state.
// Readers of binary files (and of calling-environment files) get an empty
// `lines` and open `file->path` themselves.
using TraceReader = void (*)(App& app, arrayIterator& lines, const SourceFileRef& file,
                             const messagesToRead& switches);

struct TraceReaderEntry {
  int64_t kind;
  std::string_view trace; // what the kind stands for
  bool readsLines;        // false: the reader takes the file alone
  TraceReader reader;     // nullptr while the kind has no reader yet
};

// The row of a kind; none for kinds that nothing reads (-1, 0, 9, 20, 23...).
std::optional<TraceReaderEntry> FindTraceReader(int64_t kind);
std::span<const TraceReaderEntry> TraceReaders();

// Puts another reader in a kind's row until the object is destroyed (tests
// drive the load with stand-in readers this way).
class ScopedTraceReader {
public:
  ScopedTraceReader(int64_t kind, TraceReader reader);
  ~ScopedTraceReader();
  ScopedTraceReader(const ScopedTraceReader&) = delete;
  ScopedTraceReader& operator=(const ScopedTraceReader&) = delete;

private:
  int64_t kind_;
};

// Closing step of a load that needs every file (run when set).
struct PostLoadStep {
  std::string_view name;
  void (*run)(App& app);
};
std::span<const PostLoadStep> PostLoadSteps();

} // namespace sorvane
