// The lines of one trace file as the trace-line viewer shows them: the
// file's text held once (the intake's line store) with masked values
// "{!token!}" unmasked from the calling environment. Nothing is made per line
// but for the few lines that carry a known marker.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace sorvane {

class LineStore;

class TraceLineList {
public:
  // Masked token to clear value.
  using CallingEnvironment = std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual>;

  struct ReadResult {
    std::shared_ptr<const TraceLineList> lines; // what was read, also after a read error
    bool opened = false;                        // false: the file could not be opened
    std::string error;                          // the reader's message when reading failed
  };

  // Reads a file, plain or gzip-compressed; an empty environment unmasks nothing.
  static ReadResult ReadFile(const std::filesystem::path& path,
                             const CallingEnvironment& environment);
  static std::shared_ptr<const TraceLineList> FromText(std::string_view text,
                                                       const CallingEnvironment& environment);

  size_t LineCount() const;
  // Line i (0-based, the file's line i + 1); empty past the end.
  std::string_view Line(size_t i) const;

  // Replaces, from left to right, each marker "{!token!}" whose token the
  // environment holds by its value (every occurrence, letter case ignored).
  static std::string Unmask(std::string_view line, const CallingEnvironment& environment);

private:
  explicit TraceLineList(std::shared_ptr<const LineStore> store);
  void UnmaskLines(const CallingEnvironment& environment);

  std::shared_ptr<const LineStore> store_;
  std::unordered_map<size_t, std::string> unmasked_;
};

} // namespace sorvane
