#include "input/line_store.h"

#include "core/byte_scan.h"
#include "core/file_io.h"
#include "input/line_feed_index.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sorvane {

namespace {

// The size the inflated text is likely to have: the gzip trailer's length
// (of the last member, modulo 4 GiB) when it is plausible, else a guess.
size_t GzipSizeHint(const std::filesystem::path& path, size_t compressedSize) {
  size_t guess = compressedSize * 4 + 4096;
  FILE* f = OpenRegularFile(path, nullptr);
  if (!f)
    return guess;
  unsigned char trailer[4];
  if (compressedSize >= 18 && std::fseek(f, -4, SEEK_END) == 0 &&
      std::fread(trailer, 1, 4, f) == 4) {
    const size_t isize = static_cast<size_t>(trailer[0]) | static_cast<size_t>(trailer[1]) << 8 |
                         static_cast<size_t>(trailer[2]) << 16 |
                         static_cast<size_t>(trailer[3]) << 24;
    // Deflate cannot expand more than about 1032 to 1.
    if (isize >= compressedSize / 2 && isize / 1032 <= compressedSize)
      guess = isize + 1;
  }
  std::fclose(f);
  return guess;
}

// The reader's message without the path that zlib puts in front of it: the
// callers name the file themselves.
std::string ReaderMessage(const char* message, const std::filesystem::path& path) {
  if (!message || !*message)
    return "read error";
  std::string_view text(message);
#if defined(_WIN32)
  std::string opened(path.native().size() * 4 + 1, '\0');
  const size_t n = std::wcstombs(opened.data(), path.c_str(), opened.size());
  opened.resize(n == static_cast<size_t>(-1) ? 0 : n);
#else
  const std::string& opened = path.native();
#endif
  if (!opened.empty() && text.size() > opened.size() + 2 && text.starts_with(opened) &&
      text.substr(opened.size(), 2) == ": ")
    text.remove_prefix(opened.size() + 2);
  // A reader opened on a descriptor names it so.
  if (text.starts_with("<fd:")) {
    const size_t end = text.find(">: ");
    if (end != std::string_view::npos)
      text.remove_prefix(end + 3);
  }
  return std::string(text);
}

// Compressed text up to this size is inflated in one step, which takes less
// than the time between two pulses; larger text streams through zlib so that
// the pulse is called between pieces.
constexpr size_t kWholeInflateText = size_t{64} << 20;

// Inflates every gzip member of `packed` into `out` at once. Gives the size
// inflated, or nothing when zlib's streaming reader must read the file
// instead: a damaged or cut member, or text that does not fit `room` (zlib
// then grows the buffer or refuses the file as before). Bytes after the last
// member that do not start another are ignored, as zlib does.
std::optional<size_t> InflateWhole(std::string_view packed, char* out, size_t room) {
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater)
    return std::nullopt;
  const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> owner(
      inflater, &libdeflate_free_decompressor);
  size_t in = 0, written = 0;
  do {
    size_t used = 0, made = 0;
    if (libdeflate_gzip_decompress_ex(inflater, packed.data() + in, packed.size() - in,
                                      out + written, room - written, &used,
                                      &made) != LIBDEFLATE_SUCCESS)
      return std::nullopt;
    in += used;
    written += made;
  } while (packed.size() - in >= 2 && static_cast<unsigned char>(packed[in]) == 0x1f &&
           static_cast<unsigned char>(packed[in + 1]) == 0x8b);
  return written;
}

// The whole file's bytes, when it can be read at once.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, size_t size) {
  FILE* f = OpenRegularFile(path, nullptr);
  if (!f)
    return std::nullopt;
  std::string bytes(size, '\0');
  const size_t got = std::fread(bytes.data(), 1, size, f);
  const bool more = std::fgetc(f) != EOF;
  std::fclose(f);
  if (got != size || more)
    return std::nullopt;
  return bytes;
}

#if !defined(_WIN32)
// Closes a file descriptor unless handed on.
struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0)
      ::close(fd);
  }
};

// Whether the file starts as gzip data does; the reader takes anything
// else, a file of under two bytes too, as plain text.
bool StartsGzip(int fd) {
  unsigned char magic[2] = {};
  return ::pread(fd, magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}
#endif

// Fewer bytes than a trace's lines hold on average: the line starts are
// made room for from the text's size by it.
constexpr size_t kLineBytesGuess = 16;

std::string SizeText(size_t bytes) {
  if (bytes >= (size_t{1} << 30))
    return std::to_string(bytes >> 30) + " GB";
  if (bytes >= (size_t{1} << 20))
    return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

} // namespace

template <typename T> void LineStarts<T>::ResizeFirst(size_t room) {
  const size_t held = static_cast<size_t>(next_ - tail_);
  T* bigger = static_cast<T*>(AllocatePages((room + 1) * sizeof(T)));
  std::memcpy(bigger, tail_, held * sizeof(T));
  FreePages(tail_, (firstRoom_ + 1) * sizeof(T));
  blocks_[0] = tail_ = bigger;
  next_ = tail_ + held;
  end_ = tail_ + room;
  firstRoom_ = room;
}

template <typename T> void LineStarts<T>::ReserveFirst(size_t entries) {
  const size_t room = std::bit_ceil(std::clamp(entries, kFirstBlock, kBlock));
  if (blocks_.size() == 1 && room > firstRoom_)
    ResizeFirst(room);
}

template <typename T> void LineStarts<T>::Grow(T start) {
  // Every block has one slot more than its room: the spare.
  if (blocks_.empty()) {
    firstRoom_ = kFirstBlock;
    tail_ = next_ = static_cast<T*>(AllocatePages((firstRoom_ + 1) * sizeof(T)));
    end_ = tail_ + firstRoom_;
    blocks_.push_back(tail_);
  } else if (blocks_.size() == 1 && firstRoom_ < kBlock) {
    // The first block doubles until it is full size: a small text keeps a
    // small index, and what is copied stays below one block.
    ResizeFirst(firstRoom_ * 2);
  } else {
    *end_ = start; // the full block's spare: its last entry's next
    tailFirst_ += BlockRoom(blocks_.size() - 1);
    tail_ = next_ = static_cast<T*>(AllocatePages((kBlock + 1) * sizeof(T)));
    end_ = tail_ + kBlock;
    blocks_.push_back(tail_);
  }
  *next_++ = start;
}

template <typename T> void LineStarts<T>::clear() {
  for (size_t b = 0; b < blocks_.size(); ++b)
    FreePages(blocks_[b], (BlockRoom(b) + 1) * sizeof(T));
  blocks_.clear();
  tail_ = next_ = end_ = nullptr;
  tailFirst_ = firstRoom_ = marked_ = 0;
}

template <typename T> void LineStarts<T>::FreeBefore(size_t entry) {
  entry = std::min(entry, size());
  if (entry <= marked_)
    return;
  // Whole blocks before the cut; the last block stays, it takes the next entry.
  const size_t whole = std::min(entry >> kBlockBits, blocks_.size() - 1);
  for (size_t b = marked_ >> kBlockBits; b < whole; ++b) {
    FreePages(blocks_[b], (BlockRoom(b) + 1) * sizeof(T));
    blocks_[b] = nullptr;
  }
  const size_t from = std::max(marked_, whole << kBlockBits);
  if (entry > from)
    MarkReleased(blocks_[whole] + (from & (kBlock - 1)), (entry - from) * sizeof(T));
  marked_ = entry;
}

template class LineStarts<uint32_t>;
template class LineStarts<uint64_t>;

size_t LineStore::NextCapacity(size_t capacity, bool compressed, size_t maxInflated) {
  const size_t grown = capacity + std::max<size_t>(capacity / 2, 64);
  return compressed ? std::min(grown, maxInflated + 1) : grown;
}

LineStore::ReadResult LineStore::ReadFile(const std::filesystem::path& path,
                                          const std::function<void()>& pulse,
                                          const ReadOptions& options) {
  ReadResult result;
  std::shared_ptr<LineStore> store(new LineStore());
  result.store = store;
  const size_t chunk =
      std::clamp<size_t>(options.chunk, 1, std::numeric_limits<unsigned>::max() / 2);
  const size_t maxInflated = std::min(options.maxInflated, std::numeric_limits<size_t>::max() - 1);

  // A pipe or a device is not opened: the open itself may wait for ever.
  std::string refused;
  gzFile opened = nullptr;
  errno = 0;
#if defined(_WIN32)
  refused = NotRegularFileReason(path);
  if (refused.empty())
    opened = gzopen_w(path.c_str(), "rb"); // wide path: names beyond the code page
#else
  if (const int fd = OpenRegularFileDescriptor(path, &refused); fd >= 0) {
    // Plain text at rest is mapped with no reader at all: the reader would
    // read (and copy) its first megabyte only to find it plain.
    FileCloser closer{fd};
    if (!options.firstCapacity && !StartsGzip(fd) && store->ReadMapped(fd, chunk, pulse)) {
      store->Finish();
      result.opened = true;
      return result;
    }
    errno = 0;
    opened = gzdopen(fd, "rb");
    if (opened)
      closer.fd = -1; // the reader's own: closed with it
  }
#endif
  // Closed however the read ends (an allocation or the pulse may throw).
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> reader(opened, &gzclose);
  gzFile gz = reader.get();
  if (!gz) {
    store->Finish();
    result.error = !refused.empty() ? refused
                   : errno          ? std::strerror(errno)
                                    : "cannot open the file";
    return result;
  }
  result.opened = true;
  gzbuffer(gz, 1u << 20);

  std::error_code ec;
  const auto onDisk = std::filesystem::file_size(path, ec);
  const size_t fileSize = ec ? 0 : static_cast<size_t>(onDisk);
  // Plain text passes through: its size is known. Compressed text grows, up
  // to the limit.
  const bool compressed = !gzdirect(gz);
  const size_t capacity = options.firstCapacity ? options.firstCapacity
                          : compressed ? std::min(GzipSizeHint(path, fileSize), maxInflated + 1)
                                       : fileSize + 1;
  bool tooLarge = false;
  // Takes `count` raw bytes at `from` in the buffer into the text.
  auto take = [&](size_t from, size_t count) {
    store->Take(count, from);
    if (pulse)
      pulse();
  };
  // The file's last 2 MB take small pages: they go back in small steps, with
  // nothing split, while the last messages are made.
  store->data_ = PageBuffer(options.firstCapacity ? capacity : std::max<size_t>(capacity, 4096),
                            PageBuffer::kLargePage);
  store->starts_.ReserveFirst(capacity / kLineBytesGuess);
  // A compressed file of moderate size inflates at once, about twice as fast
  // as through the streaming reader; anything unusual is left to that reader.
  if (compressed && fileSize > 0 && store->data_.capacity() <= kWholeInflateText + 1) {
    if (const auto packed = ReadWholeFile(path, fileSize)) {
      const size_t room = std::min(store->data_.capacity(), maxInflated);
      if (const auto made = InflateWhole(*packed, store->data_.data(), room)) {
        for (size_t from = 0; from < *made; from += chunk)
          take(from, std::min(chunk, *made - from));
        store->Finish();
        return result;
      }
    }
  }
  // Read until the reader gives nothing more. A file cut short fails with
  // text still inflated inside the reader: that text is read out before the
  // error counts; any other failure gives nothing more on the next read.
  for (;;) {
    PageBuffer& buffer = store->data_;
    if (store->size_ == buffer.capacity())
      buffer.Grow(NextCapacity(buffer.capacity(), compressed, maxInflated), store->size_);
    size_t want = std::min(buffer.capacity() - store->size_, chunk);
    if (compressed)
      want = std::min(want, maxInflated + 1 - store->size_);
    const int got = gzread(gz, buffer.data() + store->size_, static_cast<unsigned>(want));
    if (got <= 0)
      break;
    take(store->size_, static_cast<size_t>(got));
    if (compressed && store->size_ > maxInflated) {
      tooLarge = true;
      break;
    }
  }
  if (tooLarge) {
    // Nothing of a file refused for its size is kept.
    result.error =
        "it inflates to more than " + SizeText(maxInflated) + " of text; the file is not read";
    std::shared_ptr<LineStore> empty(new LineStore());
    empty->Finish();
    result.store = std::move(empty);
    return result;
  }
  int errnum = Z_OK;
  const char* message = gzerror(gz, &errnum);
  if (errnum != Z_OK)
    result.error = ReaderMessage(message, path);
  store->Finish();
  return result;
}

std::shared_ptr<const LineStore> LineStore::FromText(std::string_view text) {
  std::shared_ptr<LineStore> store(new LineStore());
  store->data_ = PageBuffer(text.size() + 1);
  store->starts_.ReserveFirst(text.size() / kLineBytesGuess);
  if (!text.empty())
    std::memcpy(store->data_.data(), text.data(), text.size());
  store->Take(text.size(), 0);
  store->Finish();
  return store;
}

void LineStore::Take(size_t count, size_t from) {
  char* const base = data_.data();
  const char* r = base + from;
  const char* const end = r + count;
  char* w = base + size_;
  // A CR that closed the last piece already stands for this LF.
  if (lastWasCr_ && r < end && *r == '\n')
    ++r;
  lastWasCr_ = false;
  if (w == r) {
    // Text in place: its line starts are found in the pass that looks for
    // a CR; only what follows a CR is moved.
    const char* const cr = IndexStarts(r, end);
    w += cr - r;
    r = cr;
  }
  const char* const moved = w;
  // Compact: CR LF -> LF, lone CR -> LF.
  while (r < end) {
    const char* cr = static_cast<const char*>(std::memchr(r, '\r', static_cast<size_t>(end - r)));
    const size_t n = static_cast<size_t>((cr ? cr : end) - r);
    if (w != r && n)
      std::memmove(w, r, n);
    w += n;
    if (!cr)
      break;
    *w++ = '\n';
    r = cr + 1;
    if (r == end)
      lastWasCr_ = true;
    else if (*r == '\n')
      ++r;
  }
  // The line starts of what was moved (no CR is left), while it is in the
  // cache.
  IndexStarts(moved, w);
  size_ = static_cast<size_t>(w - base);
}

const char* LineStore::IndexStarts(const char* p, const char* end) {
  const char* const base = data_.data();
  if (wide_ || static_cast<size_t>(end - base) > UINT32_MAX)
    return ForEachByteBefore(
        p, end, '\n', '\r', [&](const char* lf) { PushStart(static_cast<size_t>(lf + 1 - base)); });
  // Straight into the last block's free slots; where they run out, the
  // next start makes room.
  for (;;) {
    uint32_t* out = starts_.RoomBegin();
    p = IndexLineFeeds(base, p, end, out, starts_.RoomEnd());
    starts_.Filled(out);
    if (p == end || *p == '\r')
      return p;
    starts_.push_back(static_cast<uint32_t>(p + 1 - base));
    ++p;
  }
}

#if !defined(_WIN32)
bool LineStore::ReadMapped(int fd, size_t chunk, const std::function<void()>& pulse) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0)
    return false;
  // A file written in the last minute may be a live log, cut or rewritten
  // in place while its text is held: it is read, not mapped.
  constexpr int64_t kRestingSeconds = 60;
  if (static_cast<int64_t>(st.st_mtime) >
      static_cast<int64_t>(std::time(nullptr)) - kRestingSeconds)
    return false;
  const auto size = static_cast<size_t>(st.st_size);
  PageBuffer mapped = PageBuffer::MapFile(fd, size, size + 1);
  if (!mapped.data())
    return false;
  // CR LF line ends move every byte after the first CR: each page written
  // is then copied on its own, which costs more than reading into fresh
  // pages. Such a file shows a CR soon.
  constexpr size_t kCrLook = size_t{64} << 10;
  if (std::memchr(mapped.data(), '\r', std::min(size, kCrLook)))
    return false;
  data_ = std::move(mapped);
  starts_.ReserveFirst(size / kLineBytesGuess);
  size_t end = size;
  for (size_t from = 0; from < end; from += chunk) {
    // A file cut short since (a log rotated by truncation) ends at the cut.
    if (from > 0 && ::fstat(fd, &st) == 0 && st.st_size >= 0 &&
        static_cast<size_t>(st.st_size) < end)
      end = std::max(from, static_cast<size_t>(st.st_size));
    Take(std::min(chunk, end - from), from);
    if (pulse)
      pulse();
  }
  // A page the file could not give (cut short within a piece, or a disk
  // error) read as zeros: the file is read instead, which tells of an error
  // as a read does, or ends the text at the cut.
  if (data_.MappingFaulted()) {
    data_ = PageBuffer();
    size_ = 0;
    lastWasCr_ = false;
    starts_.clear();
    starts_.push_back(0);
    wideStarts_.clear();
    wide_ = false;
    return false;
  }
  // Written after the size was taken: read on to the end, as a plain read does.
  for (auto at = static_cast<off_t>(end);;) {
    if (size_ == data_.capacity())
      data_.Grow(NextCapacity(data_.capacity(), false, 0), size_);
    const size_t want = std::min(data_.capacity() - size_, chunk);
    const ssize_t got = ::pread(fd, data_.data() + size_, want, at);
    if (got <= 0)
      break;
    at += got;
    Take(static_cast<size_t>(got), size_);
    if (pulse)
      pulse();
  }
  return true;
}
#endif

void LineStore::Finish() {
  // The last line runs to the end of the text (an LF at the very end leaves
  // an empty last line, as a split at every LF does); no text, no line.
  if (size_ == 0) {
    starts_.clear();
    starts_.push_back(0);
    wideStarts_.clear();
    wide_ = false;
    lineCount_ = 0;
    return;
  }
  PushStart(size_ + 1);
  lineCount_ = (wide_ ? wideStarts_.size() : starts_.size()) - 1;
}

void LineStore::Widen() {
  // Only while the text is read: nothing is given back yet.
  for (size_t i = 0; i < starts_.size(); ++i)
    wideStarts_.push_back(starts_[i]);
  starts_.clear();
  wide_ = true;
}

size_t LineStore::LineAt(size_t offset) const {
  if (LineCount() == 0)
    return 0;
  // The last line whose start is at or before `offset`, among the lines kept.
  size_t low = std::min(releasedLines_, LineCount() - 1), high = LineCount() - 1;
  while (low < high) {
    const size_t middle = low + (high - low + 1) / 2;
    if (Start(middle) <= offset)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

void LineStore::ReleaseLines(size_t first, size_t end) const {
  end = std::min(end, LineCount());
  if (first >= end)
    return;
  const size_t to = end < LineCount() ? Start(end) : size_;
  gaveBackLines_ = true;
  data_.ReleaseInside(Start(first), to);
}

void LineStore::GiveBackBefore(size_t line, bool withStarts) const {
  line = std::min(line, LineCount());
  // The starts before releasedLines_ are gone: never read them.
  if (line <= releasedLines_)
    return;
  const size_t to = Start(line);
  const size_t end = data_.ReleaseEnd(released_, to);
  const bool advanced = end > released_;
  if (advanced) {
    data_.Release(released_, end);
    released_ = end;
  }
  releaseFrom_ = data_.ReleaseFrom(released_);
  // The starts go with their text or after it, so that a store with nothing
  // given back (ReleasedBytes() 0) still reads whole: those of the lines
  // whose text is all given back (looked up only when more text went).
  if (!withStarts || released_ == 0 || (released_ < to && !advanced))
    return;
  const size_t cut = released_ >= to ? line : LineAt(released_);
  if (cut <= releasedLines_)
    return;
  releasedLines_ = cut;
  if (wide_)
    wideStarts_.FreeBefore(cut);
  else
    starts_.FreeBefore(cut);
}

} // namespace sorvane
