// The text of one trace file held once: one byte buffer with every line end
// turned into LF, and the start offset of every line. Lines are handed out as
// views into the buffer; the store is shared, read-only, by every iterator
// and reader that needs the lines.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/page_buffer.h"

namespace sorvane {

// The start offsets of a text's lines, in blocks of a fixed count: growing
// never moves what is there (only the first block grows, up to the full
// count), and the blocks before a cut go back to the system while the
// entries after it are read.
template <typename T> class LineStarts {
public:
  static constexpr size_t kBlockBits = 16;
  static constexpr size_t kBlock = size_t{1} << kBlockBits; // entries in a full block
  static constexpr size_t kFirstBlock = 1024;               // the first block's first room

  LineStarts() = default;
  LineStarts(const LineStarts&) = delete;
  LineStarts& operator=(const LineStarts&) = delete;
  ~LineStarts() { clear(); }

  size_t size() const { return tailFirst_ + static_cast<size_t>(next_ - tail_); }
  T operator[](size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }
  // Entries i and i + 1 (which must be there) from one block: a full block
  // holds the next block's first entry once more after its own.
  std::pair<T, T> Span(size_t i) const {
    const T* p = blocks_[i >> kBlockBits] + (i & (kBlock - 1));
    return {p[0], p[1]};
  }
  void push_back(T start) {
    if (next_ == end_)
      Grow(start);
    else
      *next_++ = start;
  }
  // The free slots of the last block, to be written in order; Filled(next)
  // then takes the entries before `next`. A full block gives none: the next
  // push_back makes room.
  T* RoomBegin() const { return next_; }
  const T* RoomEnd() const { return end_; }
  void Filled(T* next) { next_ = next; }
  // Room for about `entries` in the first block, where it is still the
  // only one: fewer copies while it grows.
  void ReserveFirst(size_t entries);
  // No entries; every block freed.
  void clear();
  // Entries before `entry` are never read again: the whole blocks before it
  // are freed, and in builds with AddressSanitizer the rest are marked
  // unreadable. Cuts only move forward.
  void FreeBefore(size_t entry);

private:
  // Makes room and puts `start`.
  void Grow(T start);
  // Moves the first block, the only one, to one of `room` entries.
  void ResizeFirst(size_t room);
  // Entries a block holds, its spare slot aside.
  size_t BlockRoom(size_t block) const { return block == 0 ? firstRoom_ : kBlock; }

  std::vector<T*> blocks_; // null: freed
  T* tail_ = nullptr;      // the last block
  T* next_ = nullptr;      // where the next entry goes in it
  T* end_ = nullptr;       // its end
  size_t tailFirst_ = 0;   // the number of its first entry
  size_t firstRoom_ = 0;   // the first block's room
  size_t marked_ = 0;      // entries before this are freed or marked
};

extern template class LineStarts<uint32_t>;
extern template class LineStarts<uint64_t>;

class LineStore {
public:
  struct ReadResult {
    std::shared_ptr<const LineStore> store; // what was read, also after a read error
    bool opened = false;                    // false: the file could not be opened at all
    std::string error;                      // the reader's message when reading failed
  };

  // Largest piece asked of the reader at once.
  static constexpr size_t kReadChunk = 6'000'000;
  // Most text a compressed file may inflate to: far above any real trace,
  // far below what a small file of repeated bytes inflates to.
  static constexpr size_t kMaxInflatedText = size_t{4} << 30;

  struct ReadOptions {
    size_t chunk = kReadChunk;
    size_t maxInflated = kMaxInflatedText;
    // The buffer's first size; 0: the file's size, or for a compressed file
    // the size its trailer gives (or a guess).
    size_t firstCapacity = 0;
  };

  // Reads a file, plain or gzip-compressed (plain files pass through
  // unchanged; several gzip members are read one after the other), `chunk`
  // bytes at a time; `pulse` is called between chunks. Only a regular file
  // is opened: a folder, a pipe or a device is refused with the reason. A
  // read error keeps the text read before it, a cut last line included. A
  // compressed file whose text passes `maxInflated` is not read: the store
  // is empty and `error` says why; the buffer never grows past the limit.
  static ReadResult ReadFile(const std::filesystem::path& path, const std::function<void()>& pulse,
                             const ReadOptions& options);
  static ReadResult ReadFile(const std::filesystem::path& path,
                             const std::function<void()>& pulse = {}, size_t chunk = kReadChunk,
                             size_t maxInflated = kMaxInflatedText) {
    return ReadFile(path, pulse, ReadOptions{.chunk = chunk, .maxInflated = maxInflated});
  }
  // The buffer's size after `capacity` is full: half as much again, and for
  // a compressed file no more than one byte past the limit (the byte that
  // shows the limit passed).
  static size_t NextCapacity(size_t capacity, bool compressed, size_t maxInflated);
  // A store over a text already in memory (normalised the same way).
  static std::shared_ptr<const LineStore> FromText(std::string_view text);

  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;
  ~LineStore() = default;

  size_t LineCount() const { return lineCount_; }
  // Line i (0-based) without its line end; empty past the end.
  std::string_view Line(size_t i) const {
    if (i >= LineCount())
      return {};
    if (wide_) {
      const auto [start, next] = wideStarts_.Span(i);
      return std::string_view(data_.data() + start, next - 1 - start);
    }
    const auto [start, next] = starts_.Span(i);
    return std::string_view(data_.data() + start, next - 1 - start);
  }
  // The whole normalised text.
  std::string_view Text() const { return std::string_view(data_.data(), size_); }
  // Bytes the text buffer holds room for.
  size_t BufferCapacity() const { return data_.capacity(); }
  // Index of the line that holds byte `offset` of Text(); for an offset in
  // text given back, the first line kept.
  size_t LineAt(size_t offset) const;
  // The text before line `line` is read for good: its pages go back to the
  // system once enough of it has gathered (PageBuffer::ReleaseStep), and
  // with them the line starts before it, in whole blocks. Only the store's
  // last reading may call it; nothing reads those lines again. With
  // `withStarts` false the starts stay, so LineAt still finds every line;
  // a later call gives them back.
  void ReleaseBefore(size_t line, bool withStarts = true) const {
    // Most calls come before the next page can go back: nothing to do.
    if (line > releasedLines_ && line < LineCount()) {
      const size_t to = Start(line);
      if (to > released_ && to < releaseFrom_)
        return;
    }
    GiveBackBefore(line, withStarts);
  }
  // Bytes from the text's start given back so far.
  size_t ReleasedBytes() const { return released_; }
  // The text of lines [first, end) is read for good, out of order (a piece
  // of the file read on its own): its pages wholly inside go back, the line
  // starts stay. Pieces that do not overlap may give theirs back from
  // several threads at once; none reads another's lines after.
  void ReleaseLines(size_t first, size_t end) const;
  // Whether ReleaseLines gave any text back: the lines can no longer all
  // be read.
  bool GaveBackLines() const { return gaveBackLines_.load(); }

private:
  LineStore() { starts_.push_back(0); }
  // Takes `count` raw bytes at offset `from` (at or past the text's end) in
  // the buffer: turns CR LF and lone CR into LF in place (a pair may
  // straddle two calls) and records the line starts, in one pass while the
  // bytes are fresh.
  void Take(size_t count, size_t from);
  // Records the line starts after the LFs of [p, end) before its first CR;
  // gives the place of that CR, or `end`.
  const char* IndexStarts(const char* p, const char* end);
  // Closes the line starts after the last byte.
  void Finish();
  // ReleaseBefore past its quick test.
  void GiveBackBefore(size_t line, bool withStarts) const;
#if !defined(_WIN32)
  // Takes the open plain file `fd` as a mapping, `chunk` bytes at a time,
  // and reads on whatever was written past the size it had; false, with
  // nothing taken, where the file is not mapped or a page of it could not
  // be read.
  bool ReadMapped(int fd, size_t chunk, const std::function<void()>& pulse);
#endif

  PageBuffer data_;
  size_t size_ = 0;
  bool lastWasCr_ = false; // the last byte taken was a CR
  size_t lineCount_ = 0;   // set when the text is complete
  mutable size_t released_ = 0;
  mutable size_t releasedLines_ = 0; // the starts before this line are given back
  // A release ends before this text offset (PageBuffer::ReleaseFrom) while
  // released_ stays; 0 until asked.
  mutable size_t releaseFrom_ = 0;
  mutable std::atomic<bool> gaveBackLines_{false};
  // One entry per line plus a last entry one past the final line's end, so
  // line i spans [Start(i), Start(i + 1) - 1). Kept in 32 bits until the
  // text passes 4 GB.
  mutable LineStarts<uint32_t> starts_;
  mutable LineStarts<uint64_t> wideStarts_;
  bool wide_ = false;
  size_t Start(size_t i) const {
    return wide_ ? static_cast<size_t>(wideStarts_[i]) : starts_[i];
  }
  void PushStart(size_t start) {
    if (!wide_ && start > UINT32_MAX)
      Widen();
    if (wide_)
      wideStarts_.push_back(start);
    else
      starts_.push_back(static_cast<uint32_t>(start));
  }
  void Widen();
};

} // namespace sorvane
