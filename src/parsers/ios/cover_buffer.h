// The fields of one cover-buffer block of an IOS gateway debug log: a first
// line "------------------ Cover Buffer ---------------", then one
// "key = value" line per field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane {

inline constexpr std::string_view kCoverBufferMarker =
    "------------------ Cover Buffer ---------------";
inline constexpr std::string_view kCoverBufferEnd =
    "-----------------------------------------------";

class CoverBuffer {
public:
  CoverBuffer() = default;
  // Fills the fields from the block's text, its lines split at line feeds.
  // A text whose first line is not the marker (letter case aside) fills none.
  explicit CoverBuffer(std::string_view block);

  std::string searchKey;
  std::string timestamp;
  int64_t bufferId = 0;
  int64_t callId = 0;
  int64_t peerCallId = 0;
  int64_t correlator = 0;
  std::string calledNumber;
  std::string callingNumber;
  std::string sipCallId;
  std::string sipSessionId;
  std::string guid;
  std::string tenant;
};

} // namespace sorvane
