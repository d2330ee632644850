#include "input/line_store.h"

#include "core/file_io.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace sorvane {

namespace {

// Passes over the text call the pulse after this many bytes.
constexpr size_t kPulseBytes = 64u << 20;

// The size the inflated text is likely to have: the gzip trailer's length
// (of the last member, modulo 4 GiB) when it is plausible, else a guess.
size_t GzipSizeHint(const std::filesystem::path& path, size_t compressedSize) {
  size_t guess = compressedSize * 4 + 4096;
  FILE* f = OpenFile(path, "rb");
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

} // namespace

namespace {

// Large buffers are asked to be backed by huge pages: filling a buffer of
// hundreds of megabytes page by page costs more than reading it.
void AdviseLargePages(char* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kPage = 4096;
  if (size < (8u << 20))
    return;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kPage - 1);
  if (end > begin)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

} // namespace

LineStore::ReadResult LineStore::ReadFile(const std::filesystem::path& path,
                                          const std::function<void()>& pulse) {
  ReadResult result;
  std::shared_ptr<LineStore> store(new LineStore());
  result.store = store;

  errno = 0;
#if defined(_WIN32)
  gzFile gz = gzopen_w(path.c_str(), "rb");  // wide path: names beyond the code page
#else
  gzFile gz = gzopen(path.c_str(), "rb");
#endif
  if (!gz) {
    result.error = errno ? std::strerror(errno) : "cannot open the file";
    return result;
  }
  result.opened = true;
  gzbuffer(gz, 1u << 20);

  std::error_code ec;
  const auto onDisk = std::filesystem::file_size(path, ec);
  const size_t fileSize = ec ? 0 : static_cast<size_t>(onDisk);
  // Plain text passes through: its size is known. Compressed text grows.
  size_t capacity = gzdirect(gz) ? fileSize + 1 : GzipSizeHint(path, fileSize);
  capacity = std::max<size_t>(capacity, 4096);
  char* data = static_cast<char*>(std::malloc(capacity));
  if (!data) {
    gzclose(gz);
    throw std::bad_alloc();
  }
  store->data_.reset(data);
  AdviseLargePages(data, capacity);
  size_t size = 0;

  while (!gzeof(gz)) {
    if (size == capacity) {
      const size_t grown = capacity + capacity / 2;
      char* bigger = static_cast<char*>(std::realloc(store->data_.get(), grown));
      if (!bigger) {
        gzclose(gz);
        throw std::bad_alloc();
      }
      store->data_.release();
      store->data_.reset(bigger);
      capacity = grown;
      AdviseLargePages(bigger, capacity);
    }
    const size_t want = std::min(capacity - size, kReadChunk);
    const int got = gzread(gz, store->data_.get() + size, static_cast<unsigned>(want));
    if (got > 0)
      size += static_cast<size_t>(got);
    int errnum = Z_OK;
    const char* message = gzerror(gz, &errnum);
    if (got < 0 || errnum != Z_OK) {
      result.error = (message && *message) ? message : "read error";
      break;
    }
    if (got == 0)
      break;
    if (pulse)
      pulse();
  }
  gzclose(gz);

  store->size_ = size;
  store->Normalise(pulse);
  return result;
}

std::shared_ptr<const LineStore> LineStore::FromText(std::string_view text) {
  std::shared_ptr<LineStore> store(new LineStore());
  char* data = static_cast<char*>(std::malloc(text.size() + 1));
  if (!data)
    throw std::bad_alloc();
  store->data_.reset(data);
  if (!text.empty())
    std::memcpy(data, text.data(), text.size());
  store->size_ = text.size();
  store->Normalise({});
  return store;
}

void LineStore::Normalise(const std::function<void()>& pulse) {
  char* const base = data_.get();
  const char* end = base + size_;
  const char* firstCr = static_cast<const char*>(std::memchr(base, '\r', size_));
  if (firstCr) {
    // Compact in place: CR LF -> LF, lone CR -> LF.
    char* w = base + (firstCr - base);
    const char* r = firstCr;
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
      if (r < end && *r == '\n')
        ++r;
    }
    size_ = static_cast<size_t>(w - base);
    end = base + size_;
  }
  if (pulse)
    pulse();

  starts_.clear();
  if (size_ == 0) {
    starts_.push_back(0);
    return;
  }
  size_t lineEnds = 0;
  for (const char* p = base; p < end;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!lf)
      break;
    ++lineEnds;
    p = lf + 1;
  }
  starts_.reserve(lineEnds + 2);
  starts_.push_back(0);
  size_t sincePulse = 0;
  for (const char* p = base; p < end;) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!lf)
      break;
    starts_.push_back(static_cast<size_t>(lf + 1 - base));
    sincePulse += static_cast<size_t>(lf + 1 - p);
    if (pulse && sincePulse >= kPulseBytes) {
      pulse();
      sincePulse = 0;
    }
    p = lf + 1;
  }
  // The last line runs to the end of the text (an LF at the very end leaves
  // an empty last line, as a split at every LF does).
  starts_.push_back(size_ + 1);
}

size_t LineStore::LineAt(size_t offset) const {
  if (LineCount() == 0)
    return 0;
  auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, offset);
  const size_t line = static_cast<size_t>(it - starts_.begin()) - 1;
  return std::min(line, LineCount() - 1);
}

} // namespace sorvane
