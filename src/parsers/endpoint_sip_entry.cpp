#include "parsers/endpoint_sip_entry.h"

#include <cstdint>
#include <iterator>

#include "core/text.h"

namespace sorvane {

namespace {

// The entry line's own text starts this far past the direction marker.
constexpr int64_t kEntryMarkerWidth = std::ssize("sipio-sent---> ") - 1;

} // namespace

std::optional<std::string_view> OpenEndpointSipEntry(SIPMessage& message, SipFlavourInput& s,
                                                     std::string_view inMarker,
                                                     std::string_view outMarker) {
  s.endpointFlavour = true;
  s.SplitTrimmed();
  // A start line logged alone is a message too.
  if (s.lines.empty())
    return std::nullopt;
  const std::string_view l0 = s.lines[0];
  const int64_t p = TakeEntryDirection(message, l0, inMarker, outMarker);
  return Mid(l0, p + kEntryMarkerWidth);
}

} // namespace sorvane
