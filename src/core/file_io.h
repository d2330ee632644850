// Opening files by path on every platform (wide names on Windows), and a
// path's name as UTF-8 text. path::string() goes through the ANSI code page
// on Windows (and may throw on a name it cannot map): names are shown,
// compared and kept as UTF-8 instead. Small files read and saved whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace sorvane {

inline std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#if defined(_WIN32)
  wchar_t wmode[8] = {};
  for (int i = 0; i < 7 && mode[i]; ++i)
    wmode[i] = static_cast<wchar_t>(mode[i]);
  return _wfopen(path.c_str(), wmode);
#else
  return std::fopen(path.c_str(), mode);
#endif
}

inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

struct FileSaveError {
  std::string step;   // "create", "write" or "replace"
  std::string reason; // the system's reason, e.g. "No space left on device"
};

// Saves `content` as the file `path`: it goes to a temporary file in the
// same folder, which is then renamed over `path`, so `path` is either the old
// file or the new one. A failure gives the step and the system's reason and
// leaves no temporary file behind.
bool SaveFileReplacing(const std::filesystem::path& path, std::string_view content,
                       FileSaveError* error);

// Why `path` is no file to read a trace from (a folder, a pipe, a device, a
// socket), found without opening it: opening a pipe waits for a writer, and
// a device may never end. Empty for a regular file (links followed); the
// system's reason when the path cannot be looked at.
std::string NotRegularFileReason(const std::filesystem::path& path);

// Opens a regular file for reading, in binary. Anything else is refused with
// the reason before it is opened, and the open file is checked again, so a
// pipe put in its place in between cannot hold the caller up.
std::FILE* OpenRegularFile(const std::filesystem::path& path, std::string* reason);

#if !defined(_WIN32)
// The same as a descriptor (for readers that take one); -1 when refused.
int OpenRegularFileDescriptor(const std::filesystem::path& path, std::string* reason);
#endif

// Reads a whole regular file of at most `maxBytes`. Anything else (a folder,
// a device, a pipe, a larger file) is refused with the reason, before any
// of it is read or as soon as the cap is passed.
bool ReadFileCapped(const std::filesystem::path& path, size_t maxBytes, std::string* text,
                    std::string* reason);

} // namespace sorvane
