// A raw CDR file imported into a call list; the first byte chooses between
// the machine's zone and a stated trace offset.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "cdr/call_list.h"
#include "fuzz_util.h"
#include "views/calls/cdr_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  if (size == 0)
    return 0;
  std::optional<int64_t> offset;
  if (data[0] & 1)
    offset = (static_cast<int64_t>(data[0] >> 1) - 64) * 15 * 60;
  const auto file = fuzz::WriteScratch("cdr_fuzz", fuzz::AsText(data + 1, size - 1));
  CallList calls;
  (void)ImportRawCdrFiles({file}, calls, offset);
  calls.SortByTimestamp();
  return 0;
}
