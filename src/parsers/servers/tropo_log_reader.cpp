#include "parsers/servers/tropo_log_reader.h"

#include "core/text.h"
#include "parsers/text_reader_frame.h"

namespace sorvane {

namespace {

class TropoLogReader {
public:
  static constexpr bool kEndLogLine = true;

  int StartsEntry(std::string_view line) const {
    // Every form of the marker holds "#SIP#": look for the '#' first.
    return line.find('#') != npos && ContainsNoCase(line, "/#SIP#: (o)") ? 1 : 0;
  }
  // The line after a SIP line goes with it.
  BodyEnd EndsBody(int, std::string_view) const { return BodyEnd::kTake; }
  bool KeepsLine(int, std::string_view) const { return false; }
  void AppendLine(int, std::string&, std::string_view) const {}
  void Entry(int, std::string&&, int64_t) const {}
  void AtEnd() const {}
};

} // namespace

void ParseTropoTraceFile(const ParseContext& ctx, ArrayIterator& lines, const SourceFileRef&,
                         const MessagesToRead&) {
  TropoLogReader reader;
  RunTextReader(ctx, lines, reader);
}

} // namespace sorvane
