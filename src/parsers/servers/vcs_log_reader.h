// The reader of VCS / Expressway diagnostic logs (trace kind 6):
// Module="network.sip" entries with a "SIPMSG:" line and the SIP message
// between two bar lines, and Module="network.h323" entries with a "PDU:"
// line and the PDU up to an empty line.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/message.h"
#include "core/message_kinds.h"
#include "core/needle_set.h"

namespace sorvane {

// The entry markers: a SIP entry's (one blank or more follows the colon, as
// copied text loses runs of blanks) and an H.323 entry's.
inline constexpr std::string_view kVcsSipMarker = R"(Module="network.sip" Level="DEBUG": )";
inline constexpr std::string_view kVcsH323Marker = R"(Module="network.h323" Level="DEBUG":)";

enum VcsMarker : uint64_t {
  kVcsSipEntry = uint64_t{1} << 0,
  kVcsH323Entry = uint64_t{1} << 1,
};

// The log's markers, in the order kind detection tries them.
inline constexpr Needle kVcsMarkers[] = {
    {.text = kVcsSipMarker, .meaning = kVcsSipEntry},
    {.text = kVcsH323Marker, .meaning = kVcsH323Entry},
};

struct ParseContext;
class ArrayIterator;

// SIP entries give SIP messages (those with a name are kept, with one call
// record per Cisco GUID); H.323 entries give an H.245 message when their PDU
// line names H.245, else an H.225 message. An entry whose second line lacks
// its tag gives nothing. The switches are not read.
void ParseVcsTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef& file,
                       const MessagesToRead& switches);

// Whether the line starts an entry (either marker); a piece of a large log
// may begin there.
bool StartsVcsEntry(std::string_view line);

} // namespace sorvane
