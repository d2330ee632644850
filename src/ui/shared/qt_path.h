// Paths from Qt text: built from UTF-16, never through the local code page.
#pragma once

#include <QString>

#include <filesystem>

namespace sorvane {

inline std::filesystem::path PathFromQString(const QString& text) {
  return std::filesystem::path(text.toStdU16String());
}

} // namespace sorvane
