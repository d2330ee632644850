// The Synergy Lite phone log: "JAVA-sipio-" blocks ended by
// "::End-Of-Sip-Message::", the device address on the
// "JAVA-[[MESSAGE_1.0]]:" line that follows.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"
#include "input/array_iterator.h"

namespace sorvane {

// The address line that follows a block.
inline constexpr std::string_view kSynergyLiteAddressMarker = "JAVA-[[MESSAGE_1.0]]:";

enum SynergyLiteMarker : uint64_t {
  kSynergyLiteAddress = uint64_t{1} << 0,
  kSynergyLiteBlockStart = uint64_t{1} << 1,
};

// The log's markers, in the order kind detection tries them: the address
// line, then the block starts (which decide only where no other kind's
// marker stands, as MPP and Jabber logs can hold them too).
inline constexpr Needle kSynergyLiteMarkers[] = {
    {.text = kSynergyLiteAddressMarker, .meaning = kSynergyLiteAddress},
    {.text = "JAVA-sipio-sent--->", .meaning = kSynergyLiteBlockStart},
    {.text = "JAVA-sipio-recv<---", .meaning = kSynergyLiteBlockStart},
};

struct ParseContext;

void ParseSynergyLiteTraceFile(const ParseContext& ctx, ArrayIterator& lines,
                               const SourceFileRef& file, const MessagesToRead& switches);

} // namespace sorvane
