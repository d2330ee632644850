#include "input/line_store.h"

#include "core/file_io.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace sorvane {

namespace {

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

LineStore::ReadResult LineStore::ReadFile(const std::filesystem::path& path,
                                          const std::function<void()>& pulse, size_t chunk) {
  ReadResult result;
  std::shared_ptr<LineStore> store(new LineStore());
  result.store = store;
  chunk = std::clamp<size_t>(chunk, 1, std::numeric_limits<unsigned>::max() / 2);

  errno = 0;
#if defined(_WIN32)
  gzFile gz = gzopen_w(path.c_str(), "rb"); // wide path: names beyond the code page
#else
  gzFile gz = gzopen(path.c_str(), "rb");
#endif
  if (!gz) {
    store->Finish();
    result.error = errno ? std::strerror(errno) : "cannot open the file";
    return result;
  }
  result.opened = true;
  gzbuffer(gz, 1u << 20);

  std::error_code ec;
  const auto onDisk = std::filesystem::file_size(path, ec);
  const size_t fileSize = ec ? 0 : static_cast<size_t>(onDisk);
  // Plain text passes through: its size is known. Compressed text grows.
  const size_t capacity = gzdirect(gz) ? fileSize + 1 : GzipSizeHint(path, fileSize);
  try {
    store->data_ = PageBuffer(std::max<size_t>(capacity, 4096));
  } catch (...) {
    gzclose(gz);
    throw;
  }
  bool estimated = false;
  while (!gzeof(gz)) {
    PageBuffer& buffer = store->data_;
    if (store->size_ == buffer.capacity()) {
      try {
        buffer.Grow(buffer.capacity() + buffer.capacity() / 2, store->size_);
      } catch (...) {
        gzclose(gz);
        throw;
      }
    }
    const size_t want = std::min(buffer.capacity() - store->size_, chunk);
    const int got = gzread(gz, buffer.data() + store->size_, static_cast<unsigned>(want));
    if (got > 0) {
      store->Take(static_cast<size_t>(got));
      if (!estimated && store->size_ > 0) {
        // Room for the lines the whole text likely has, judged by the first chunk.
        estimated = true;
        const double perByte =
            static_cast<double>(store->LineCount() + 1) / static_cast<double>(store->size_);
        const size_t lines =
            static_cast<size_t>(perByte * 1.05 * static_cast<double>(capacity)) + 16;
        if (store->wide_)
          store->wideStarts_.reserve(lines);
        else
          store->starts_.reserve(lines);
      }
    }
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
  store->Finish();
  return result;
}

std::shared_ptr<const LineStore> LineStore::FromText(std::string_view text) {
  std::shared_ptr<LineStore> store(new LineStore());
  store->data_ = PageBuffer(text.size() + 1);
  if (!text.empty())
    std::memcpy(store->data_.data(), text.data(), text.size());
  store->Take(text.size());
  store->Finish();
  return store;
}

void LineStore::Take(size_t count) {
  char* const base = data_.data();
  const char* r = base + size_;
  const char* const end = r + count;
  char* w = base + size_;
  // A CR that closed the last piece already stands for this LF.
  if (lastWasCr_ && r < end && *r == '\n')
    ++r;
  lastWasCr_ = false;
  const char* firstCr =
      static_cast<const char*>(std::memchr(r, '\r', static_cast<size_t>(end - r)));
  if (!firstCr) {
    if (w != r)
      std::memmove(w, r, static_cast<size_t>(end - r));
    w += end - r;
  } else {
    // Compact in place: CR LF -> LF, lone CR -> LF.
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
  }
  // The line starts of what was just written, while it is in the cache.
  const char* p = base + size_;
  while (p < w) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(w - p)));
    if (!lf)
      break;
    PushStart(static_cast<size_t>(lf + 1 - base));
    p = lf + 1;
  }
  size_ = static_cast<size_t>(w - base);
}

void LineStore::Finish() {
  // The last line runs to the end of the text (an LF at the very end leaves
  // an empty last line, as a split at every LF does); no text, no line.
  if (size_ == 0) {
    starts_.assign(1, 0);
    wideStarts_.clear();
    wide_ = false;
    return;
  }
  PushStart(size_ + 1);
}

void LineStore::Widen() {
  wideStarts_.reserve(starts_.capacity() + 1);
  wideStarts_.assign(starts_.begin(), starts_.end());
  starts_.clear();
  starts_.shrink_to_fit();
  wide_ = true;
}

size_t LineStore::LineAt(size_t offset) const {
  if (LineCount() == 0)
    return 0;
  auto lineOf = [&](const auto& starts) {
    auto it = std::upper_bound(starts.begin(), starts.end() - 1, offset);
    return static_cast<size_t>(it - starts.begin()) - 1;
  };
  const size_t line = wide_ ? lineOf(wideStarts_) : lineOf(starts_);
  return std::min(line, LineCount() - 1);
}

} // namespace sorvane
