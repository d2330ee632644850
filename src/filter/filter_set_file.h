// The filter-set file: one compact JSON object whose "filterDataArray" holds
// one object per filter line and whose "filterDataVersion" is 1.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "filter/active_filter_list.h"

namespace sorvane {

// The file's text for the lines (invalid UTF-8 replaced).
std::string FilterSetText(const ActiveFilterList& lines);

// Writes a temporary file beside `path` and renames it over `path`. False
// with the reason in `error` when the file cannot be written.
bool SaveFilterSet(const ActiveFilterList& lines, const std::filesystem::path& path,
                   std::string* error);

// The lines of a filter-set text, all or none: false with the reason when
// the text is empty, not JSON, has no "filterDataArray" array, or holds an
// element that is not a whole line.
bool ParseFilterSet(std::string_view text, std::vector<FilterDataPtr>& out, std::string* reason);

// Largest filter-set file read: tens of thousands of lines.
inline constexpr size_t kMaxFilterSetBytes = size_t{16} << 20;

// Appends the lines of the file to `lines`, or leaves them untouched and
// tells in `error` which file failed and why. Only a regular file up to
// kMaxFilterSetBytes is read.
bool LoadFilterSet(const std::filesystem::path& path, ActiveFilterList& lines, std::string* error);

} // namespace sorvane
