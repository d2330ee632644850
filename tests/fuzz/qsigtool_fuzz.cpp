// qsigtool's line protocol: the input is what the program reads in
// interactive mode; its first line is also given as the argument.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "line_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane::qsigtool;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(text);
    std::ostringstream out;
    (void)RunInteractive(in, out);
  }
  {
    std::istringstream in;
    std::ostringstream out;
    (void)RunQsigtool({text.substr(0, text.find('\n'))}, in, out);
  }
  return 0;
}
