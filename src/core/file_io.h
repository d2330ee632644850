// Opening files by path on every platform (wide names on Windows), and a
// path's name as UTF-8 text. path::string() goes through the ANSI code page
// on Windows (and may throw on a name it cannot map): names are shown,
// compared and kept as UTF-8 instead.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace sorvane {

inline std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
#if defined(_WIN32)
  wchar_t wmode[8] = {};
  for (int i = 0; i < 7 && mode[i]; ++i) wmode[i] = static_cast<wchar_t>(mode[i]);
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

}  // namespace sorvane
