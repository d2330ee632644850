// The read cursor over the lines of one text file. Lines are views into the
// shared line store: valid as long as any holder of the store lives. Reading
// past the end gives empty lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/event_pump.h"
#include "input/line_store.h"

namespace sorvane {

class ArrayIterator {
public:
  // No lines: eof at once.
  ArrayIterator() = default;
  explicit ArrayIterator(std::shared_ptr<const LineStore> lines);
  // An iterator over a text in memory (line ends normalised).
  static ArrayIterator FromText(std::string_view text);

  bool eof() const { return counter > size; }
  std::string_view ReadLine() {
    if (pump_)
      pump_->Pulse();
    const int64_t i = counter++;
    // Past the last line, or before the first: one test for both.
    if (static_cast<uint64_t>(i) >= static_cast<uint64_t>(size + 1))
      return {};
    return savedArray->Line(static_cast<size_t>(i));
  }
  void Reset() { counter = 0; }

  // The 1-based number of the line that the last ReadLine returned.
  int64_t LineNumber() const { return counter; }
  int64_t LineCount() const { return size + 1; }
  const std::shared_ptr<const LineStore>& Lines() const { return savedArray; }

  // Lets Passed() give lines back: the load sets it for the store's last
  // reading (a copy of the iterator made before does not carry it).
  void AllowRelease() { release_ = true; }
  // A piece of a file read on its own, from the line at hand on (the
  // pieces share the store): Passed() gives back the text it has read
  // inside the piece, but for the piece's first line.
  void AllowReleaseInside() {
    insideFrom_ = counter + 1;
    insideReleasedTo_ = 0;
  }
  // The reader holds nothing of the lines before the one ReadLine returned
  // last and never reads them again (no look-back): their bytes may go back
  // to the system. The last line returned stays.
  void Passed() { PassedBefore(counter - 1); }
  // The same for the lines before line `line` (0-based); with `withStarts`
  // false the store still tells the line of any offset (LineStore::ReleaseBefore).
  void PassedBefore(int64_t line, bool withStarts = true) {
    if (release_ && line > 0)
      ReleaseBefore(line, withStarts);
    else if (insideFrom_ >= 0 && line > insideFrom_)
      ReleaseInside(line);
  }

  // While a load runs, reading lines lets the windows' events run now and then.
  void SetEventPump(EventPump* pump) { pump_ = pump; }

  int64_t counter = 0; // index of the next line ReadLine returns
  int64_t size = -1;   // last index of the lines (-1 when there are none)

private:
  friend class LineRun;

  void ReleaseBefore(int64_t line, bool withStarts) {
    if (savedArray)
      savedArray->ReleaseBefore(static_cast<size_t>(std::min(line, size + 1)), withStarts);
  }
  void ReleaseInside(int64_t line);

  std::shared_ptr<const LineStore> savedArray;
  EventPump* pump_ = nullptr;
  bool release_ = false;
  int64_t insideFrom_ = -1;     // the first line a piece gives back; none: -1
  size_t insideReleasedTo_ = 0; // the text offset given back up to
};

// The lines of an iterator read in a loop that keeps the cursor to itself:
// a line costs a bound test and the store's look-up, and the event pump is
// looked at once per kPulseLines lines. The iterator stays where the run
// began until Sync() (or Passed()) moves it to the run's place.
class LineRun {
public:
  static constexpr int64_t kPulseLines = 1024;

  explicit LineRun(ArrayIterator& lines)
      : lines_(lines), store_(lines.savedArray ? lines.savedArray.get() : EmptyStore()),
        pump_(lines.pump_), next_(lines.counter), stop_(next_), end_(lines.size + 1) {}

  // Lines are left before the iterator's last one (eof() the same).
  bool More() { return next_ < stop_ || NextStretch(); }
  // The next line; only after More() gave true.
  std::string_view Take() {
    // Before the first line, the index is past the store's end: empty.
    return store_->Line(static_cast<size_t>(next_++));
  }
  // The index of the next line Take returns: the 1-based number of the line
  // it returned last.
  int64_t Next() const { return next_; }
  void Sync() { lines_.counter = next_; }
  // ArrayIterator::Passed at the run's place.
  void Passed() {
    Sync();
    lines_.Passed();
  }

private:
  static const LineStore* EmptyStore();
  // The pump's turn, then up to kPulseLines more lines; false at the end.
  bool NextStretch();

  ArrayIterator& lines_;
  const LineStore* store_;
  EventPump* pump_;
  int64_t next_;
  int64_t stop_; // where the stretch read without a look at the pump ends
  const int64_t end_;
};

} // namespace sorvane
