// Reads one trace file and decides its kind: the binary magic words first,
// then the first line on which the marker chain matches, then the name of a
// calling-environment file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "input/array_iterator.h"

namespace sorvane {

class DebugLog;

struct DetectedFile {
  int64_t kind = 0;
  // The file's lines, at the first line; none for unreadable and binary files.
  std::optional<ArrayIterator> lines;
  // "Error reading <name> Error: <message>" when the file could not be read
  // (whole or in part); empty otherwise.
  std::string error;
};

// `pulse` runs between the pieces of a long read. Never throws: a failure
// while reading (memory, above all) gives kind -1 and the error text.
DetectedFile DetectTraceKind(DebugLog& log, const std::filesystem::path& file,
                             const std::function<void()>& pulse = {});

// The kind of a file that holds no marker line: calling-environment files are
// named c*.dat.
bool IsCallingEnvironmentName(std::string_view fileName);

} // namespace sorvane
