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

int64_t TakeEntryDirection(SIPMessage& message, std::string_view entryLine,
                           std::string_view inMarker, std::string_view outMarker) {
  int64_t p = InStr(entryLine, inMarker);
  if (p > 0) {
    message.direction = "In";
    return p;
  }
  p = InStr(entryLine, outMarker);
  if (p > 0)
    message.direction = "Out";
  return p;
}

void RebuildFromLines(SIPMessage& message, SipFlavourInput& s, std::string_view first,
                      size_t end, std::string_view (*clean)(std::string_view)) {
  s.lines[0] = first;
  std::string rebuilt;
  rebuilt.reserve(s.text.size() + s.lineCount * kLineEnd.size());
  rebuilt.append(first).append(kLineEnd);
  for (size_t i = 1; i < end; ++i) {
    s.lines[i] = clean(s.lines[i]);
    rebuilt.append(s.lines[i]).append(kLineEnd);
  }
  message.SetMsgText(std::move(rebuilt));
}

} // namespace sorvane
