/*
 * Keeps a trace text in a line store and, beside it, a map of just those lines that unmasking
 * changed. ReadFile and FromText both build the list, unmask it and only then hand it out as
 * const, so the map is complete before a caller can read it. Line prefers the map and falls back
 * to the store.
 */
#include "views/auxiliary/trace_line_list.h"

#include "input/line_store.h"
#include "parsers/calling_environment.h"

namespace sorvane {

TraceLineList::TraceLineList(std::shared_ptr<const LineStore> store) : store_(std::move(store)) {}

TraceLineList::ReadResult TraceLineList::ReadFile(const std::filesystem::path& path,
                                                  const CallingEnvironment& environment) {
  LineStore::ReadResult read = LineStore::ReadFile(path);
  ReadResult result;
  result.opened = read.opened;
  result.error = std::move(read.error);
  // An empty store stands in when the read gave none, because UnmaskLines and LineCount use store_
  // without a null test.
  if (!read.store)
    read.store = LineStore::FromText({});
  // The constructor is private, so std::make_shared could not call it.
  std::shared_ptr<TraceLineList> lines(new TraceLineList(std::move(read.store)));
  lines->UnmaskLines(environment);
  result.lines = std::move(lines);
  return result;
}

std::shared_ptr<const TraceLineList>
TraceLineList::FromText(std::string_view text, const CallingEnvironment& environment) {
  std::shared_ptr<TraceLineList> lines(new TraceLineList(LineStore::FromText(text)));
  lines->UnmaskLines(environment);
  return lines;
}

size_t TraceLineList::LineCount() const {
  return store_->LineCount();
}

std::string_view TraceLineList::Line(size_t i) const {
  if (!unmasked_.empty()) {
    auto it = unmasked_.find(i);
    if (it != unmasked_.end())
      return it->second;
  }
  return store_->Line(i);
}

void TraceLineList::UnmaskLines(const CallingEnvironment& environment) {
  if (environment.empty())
    return;
  const std::string_view text = store_->Text();
  // Only lines holding "{!" can change.
  for (size_t at = text.find("{!"); at != std::string_view::npos; at = text.find("{!", at)) {
    const size_t line = store_->LineAt(at);
    std::string unmasked = Unmask(store_->Line(line), environment);
    // A marker whose token is unknown leaves the line as it was, and no copy is kept.
    if (unmasked != store_->Line(line))
      unmasked_.emplace(line, std::move(unmasked));
    // Go on with the next line.
    const size_t next = text.find('\n', at);
    if (next == std::string_view::npos)
      break;
    // Unmask has dealt with the whole line, so a line with several markers is handled once.
    at = next + 1;
  }
}

std::string TraceLineList::Unmask(std::string_view line, const CallingEnvironment& environment) {
  return UnmaskCallingEnvironmentTokens(line, environment);
}

} // namespace sorvane
