// A filter-set file read into the filter lines; lines read once are written
// and read again whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "filter/filter_set_file.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  const auto file = fuzz::WriteScratch("filters.json", fuzz::AsText(data, size));
  ActiveFilterList lines;
  std::string error;
  if (!LoadFilterSet(file, lines, &error))
    return 0;
  (void)lines.Export();
  std::vector<FilterDataPtr> again;
  std::string reason;
  if (!ParseFilterSet(FilterSetText(lines), again, &reason) ||
      static_cast<int64_t>(again.size()) != lines.Size())
    std::abort(); // what was written cannot be read back
  return 0;
}
