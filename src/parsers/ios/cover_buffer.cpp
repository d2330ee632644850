/*
 * Reads the text of one cover-buffer block into typed fields. The constructor checks the marker
 * line, then looks up each later line's key in a table that names the member to fill. Lines with
 * other keys are passed over, and a field without a line keeps its default.
 */
#include "parsers/ios/cover_buffer.h"

#include "core/text.h"

namespace sorvane {

namespace {

// Each row sets just one of the two member pointers; the constructor takes a null `text` to mean
// that the value is a number.
struct KeyField {
  std::string_view key;
  std::string CoverBuffer::*text;
  int64_t CoverBuffer::*number;
};

constexpr KeyField kFields[] = {
    {"Search-key", &CoverBuffer::searchKey, nullptr},
    {"Timestamp", &CoverBuffer::timestamp, nullptr},
    {"Buffer-Id", nullptr, &CoverBuffer::bufferId},
    {"CallID", nullptr, &CoverBuffer::callId},
    {"Peer-CallID", nullptr, &CoverBuffer::peerCallId},
    {"Correlator", nullptr, &CoverBuffer::correlator},
    {"Called-Number", &CoverBuffer::calledNumber, nullptr},
    {"Calling-Number", &CoverBuffer::callingNumber, nullptr},
    {"SIP CallID", &CoverBuffer::sipCallId, nullptr},
    {"SIP Session ID", &CoverBuffer::sipSessionId, nullptr},
    {"GUID", &CoverBuffer::guid, nullptr},
    {"Tenant", &CoverBuffer::tenant, nullptr},
};

} // namespace

CoverBuffer::CoverBuffer(std::string_view block) {
  const size_t firstEnd = block.find('\n');
  if (block.empty() || !EqualsNoCase(block.substr(0, firstEnd), kCoverBufferMarker))
    return;
  size_t start = 0;
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string_view::npos)
      end = block.size();
    const std::string_view line = block.substr(start, end - start);
    start = end + 1;
    if (line.find('=') == std::string_view::npos)
      continue;
    static constexpr std::string_view kSeparator = " = ";
    const size_t sep = line.find(kSeparator);
    // "GUID = a = b" holds the separator twice and fills nothing; "GUID=a" lacks its blanks and
    // fills nothing either.
    if (sep == std::string_view::npos ||
        line.find(kSeparator, sep + kSeparator.size()) != std::string_view::npos)
      continue;
    const std::string_view key = Trim(line.substr(0, sep));
    const std::string_view value = Trim(line.substr(sep + kSeparator.size()));
    // Keys are compared whole, so a "Peer-CallID" line leaves `callId` alone. When a key comes
    // twice, the later line wins.
    for (const KeyField& f : kFields) {
      if (!EqualsNoCase(key, f.key))
        continue;
      if (f.text)
        (this->*f.text).assign(value);
      else
        this->*f.number = LeadingNumber(value); // saturates on long digit runs
      break;
    }
  }
}

} // namespace sorvane
