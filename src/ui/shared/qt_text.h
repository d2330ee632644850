// Text between the core and Qt: the core's texts are UTF-8 bytes.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace sorvane {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
  return text.toStdString();
}

} // namespace sorvane
