// Files of pasted trace text: each paste is written to a new file in a
// private temporary folder, which is removed with the store (at program end).
// The files stay readable while their messages can be shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sorvane {

class PasteStore {
public:
  PasteStore() = default;
  PasteStore(const PasteStore&) = delete;
  PasteStore& operator=(const PasteStore&) = delete;
  ~PasteStore();

  // Writes the text (already ASCII) to a new file; an empty path when the
  // file could not be made or written.
  std::filesystem::path NewFile(std::string_view text);
  // Removes one file of this store at once (a cancelled paste).
  void Remove(const std::filesystem::path& file);
  const std::filesystem::path& Folder() const { return folder_; }

  // The text with every character outside ASCII (a UTF-8 sequence or a stray
  // high byte) replaced by one '?'.
  static std::string ToAscii(std::string_view utf8);

private:
  bool EnsureFolder();
  std::filesystem::path folder_;
  int64_t next_ = 0;
};

} // namespace sorvane
