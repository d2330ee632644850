// Runs a SIP log reader on a text or a fixture and lists what it made.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "input/array_iterator.h"
#include "parsers/parse_state.h"
#include "parsers/reader_rig.h"
#include "protocols/sip/sip_message.h"

namespace sorvane::testing {

// `app` below: whatever holds the load's state and the debug log (a reader
// test's ReaderRig, or the application in the load tests).

using LogReader = void (*)(const ParseContext&, ArrayIterator&, const SourceFileRef&,
                           const MessagesToRead&);

// Binary mode keeps the fixture's line ends as they are. A file that cannot be opened gives an
// empty string and no error, so a wrong path shows up later, in the caller's own checks.
inline std::string ReadFixture(const std::string& path) {
  std::ifstream in(std::string(SORVANE_TEST_DATA) + "/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Feeds the whole text to one reader with no kind of message left out. The name also makes the
// path, so phone.log becomes /logs/phone.log; the lines come from the argument, not from that
// path.
template <typename Holder>
void RunLogReader(Holder& app, LogReader reader, std::string_view text,
                  const std::string& name = "phone.log") {
  ArrayIterator lines = ArrayIterator::FromText(text);
  auto file = std::make_shared<const SourceFile>(SourceFile{name, "/logs/" + name});
  reader(app.ReaderContext(), lines, file, MessagesToRead::All());
}

struct SipRow {
  int64_t line = 0;
  std::string name, direction, ip, node;
  bool operator==(const SipRow&) const = default;
};

// Lets the test framework print the rows of a failed comparison as readable fields.
inline std::ostream& operator<<(std::ostream& os, const SipRow& r) {
  return os << "{" << r.line << ", \"" << r.name << "\", \"" << r.direction << "\", \"" << r.ip
            << "\", \"" << r.node << "\"}";
}

// A load that made no message may have no list at all, which counts as no rows.
template <typename Holder> std::vector<SipRow> SipRows(const Holder& app) {
  std::vector<SipRow> rows;
  if (!app.state.msgList)
    return rows;
  for (int64_t i = 0; i < app.state.msgList->GetNumMessages(); ++i) {
    const MessagePtr& m = app.state.msgList->At(static_cast<size_t>(i));
    rows.push_back({m->GetLineNumber(), m->GetMsgName(), m->GetDirectionText(), m->GetIPAddress(),
                    m->GetNodeId()});
  }
  return rows;
}

// The list must exist and hold index i. The cast to a reference throws std::bad_cast when that
// entry is another kind of message.
template <typename Holder> const SIPMessage& SipAt(const Holder& app, size_t i) {
  return dynamic_cast<const SIPMessage&>(*app.state.msgList->At(i));
}

// The length is tested first, since a row shorter than the ending would make the start given to
// substr wrap round and throw.
template <typename Holder> int CountRows(const Holder& app, std::string_view ending) {
  int n = 0;
  for (const auto& row : app.debugLog.Rows())
    n += row.size() >= ending.size() && row.substr(row.size() - ending.size()) == ending;
  return n;
}

} // namespace sorvane::testing
