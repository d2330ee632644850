// The update feed as fetched, read against the running version.
#include <cstddef>
#include <cstdint>

#include "fuzz_util.h"
#include "updater/update_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sorvane;
  const auto body = fuzz::AsText(data, size);
  const FeedReading r = ReadFeed(body, "15.0.3", "15.0.4", "en");
  (void)r.offer.Installable();
  (void)ReadFeed(body, "", "", "?");
  return 0;
}
