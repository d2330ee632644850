// The load road with the reader forced: the first byte picks a row of the
// reader table, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  if (size == 0)
    return 0;
  const auto rows = TraceReaderTable::Rows();
  const int64_t kind = rows[data[0] % rows.size()].kind;
  const auto file = fuzz::WriteScratch("trace.log", fuzz::AsText(data + 1, size - 1));
  fuzz::LoadOneFile(file, kind);
  return 0;
}
