// Pasted text: made ASCII, written to the paste store's file and loaded as
// its detected kind.
#include <cstddef>
#include <cstdint>

#include "fuzz_util.h"
#include "input/paste_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  static PasteStore store;
  const auto file = store.NewFile(PasteStore::ToAscii(fuzz::AsText(data, size)));
  if (file.empty())
    return 0;
  fuzz::LoadOneFile(file, std::nullopt);
  store.Remove(file);
  return 0;
}
