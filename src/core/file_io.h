// Opening files by path on every platform (wide names on Windows).
#pragma once

#include <cstdio>
#include <filesystem>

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

}  // namespace sorvane
