// Decodes one Facility element (a line of hex digits) with the qsigtool
// helper. The application provides one for the life of the program; it
// answers with the empty text while the helper is not running.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

class QsigDecoder {
public:
  virtual ~QsigDecoder() = default;
  virtual std::string RunQsigtoolDecode(std::string_view hexLine) = 0;
};

} // namespace sorvane
