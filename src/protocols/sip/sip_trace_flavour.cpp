#include "protocols/sip/sip_trace_flavour.h"

#include "core/text.h"
#include "protocols/sip/sip_message.h"

namespace sorvane {

void SipFlavourInput::Split() {
  lines = sorvane::Split(text, "\n");
  lineCount = lines.size();
}

void SipFlavourInput::Trim() {
  if (lineCount > 0)
    lines = SIPMessage::ArrayTrim(lines);
}

const SipTraceFlavour* SipFlavourTable::Find(std::string_view text,
                                             const SipFlavourInput& in) const {
  for (const SipTraceFlavour& row : rows_)
    if (row.matches(text, in))
      return &row;
  return nullptr;
}

void ApplyPlainSip(SIPMessage&, SipFlavourInput& in) {
  in.Split();
  in.Trim();
  in.headerLine = 0;
}

std::string_view StripCaretM(std::string_view line) {
  return EndsWith(line, "^M") ? line.substr(0, line.size() - 2) : line;
}

} // namespace sorvane
