// The text of one trace file held once: one byte buffer with every line end
// turned into LF, and the start offset of every line. Lines are handed out as
// views into the buffer; the store is shared, read-only, by every iterator
// and reader that needs the lines.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class LineStore {
public:
  struct ReadResult {
    std::shared_ptr<const LineStore> store; // what was read, also after a read error
    bool opened = false;                    // false: the file could not be opened at all
    std::string error;                      // the reader's message when reading failed
  };

  // Largest piece asked of the reader at once.
  static constexpr size_t kReadChunk = 6'000'000;

  // Reads a file, plain or gzip-compressed (plain files pass through
  // unchanged). `pulse` is called between chunks and passes over the text.
  static ReadResult ReadFile(const std::filesystem::path& path,
                             const std::function<void()>& pulse = {});
  // A store over a text already in memory (normalised the same way).
  static std::shared_ptr<const LineStore> FromText(std::string_view text);

  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;
  ~LineStore() = default;

  size_t LineCount() const { return starts_.size() - 1; }
  // Line i (0-based) without its line end; empty past the end.
  std::string_view Line(size_t i) const {
    if (i >= LineCount())
      return {};
    return std::string_view(data_.get() + starts_[i], starts_[i + 1] - 1 - starts_[i]);
  }
  // The whole normalised text.
  std::string_view Text() const { return std::string_view(data_.get(), size_); }
  // Index of the line that holds byte `offset` of Text().
  size_t LineAt(size_t offset) const;

private:
  struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
  };
  LineStore() = default;
  // Turns CR LF and lone CR into LF in place, then records the line starts.
  void Normalise(const std::function<void()>& pulse);

  std::unique_ptr<char, FreeDeleter> data_;
  size_t size_ = 0;
  // One entry per line plus a last entry one past the final line's end, so
  // line i spans [starts_[i], starts_[i + 1] - 1).
  std::vector<size_t> starts_ = {0};
};

} // namespace sorvane
