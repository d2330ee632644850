#include "protocols/vcs_far_end.h"

#include "core/text.h"

namespace sorvane {

namespace {

// The far end in the shape the pattern takes first, from `at`:
// `Src-ip="d.d.d.d"`, the blanks, `Src-port="d"`.
bool ReadPlain(std::string_view text, size_t at, size_t blanks, VcsFarEnd& out) {
  size_t i = at + 8; // past `Src-ip="`
  const size_t ipStart = i;
  for (int dot = 0; dot < 4; ++dot) {
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    if (dot < 3) {
      if (i >= text.size() || text[i] != '.')
        return false;
      ++i;
    }
  }
  const size_t ipEnd = i;
  if (i >= text.size() || text[i] != '"')
    return false;
  ++i;
  const size_t blanksFrom = i;
  while (i < text.size() && text[i] == ' ')
    ++i;
  if (i == blanksFrom || (blanks != 0 && i - blanksFrom != blanks) || text.size() - i < 10)
    return false;
  const std::string_view side = text.substr(i, 3);
  if ((!EqualsNoCase(side, "Src") && !EqualsNoCase(side, "Dst")) ||
      !EqualsNoCase(text.substr(i + 3, 7), "-port=\""))
    return false;
  i += 10;
  const size_t portStart = i;
  while (i < text.size() && IsDigit(text[i]))
    ++i;
  if (i >= text.size() || text[i] != '"')
    return false;
  out = {text.substr(at, 3), text.substr(ipStart, ipEnd - ipStart),
         text.substr(portStart, i - portStart)};
  return true;
}

} // namespace

bool FindVcsFarEnd(std::string_view text, const Regex& pattern, size_t blanks, VcsFarEnd& out) {
  size_t from = 0;
  while (from < text.size()) {
    size_t p = FindAttributeNoCase(text, "-ip", from + 3);
    while (p != npos && !EqualsNoCase(text.substr(p - 3, 3), "Src") &&
           !EqualsNoCase(text.substr(p - 3, 3), "Dst"))
      p = FindAttributeNoCase(text, "-ip", p + 1);
    if (p == npos)
      return false;
    p -= 3;
    if (ReadPlain(text, p, blanks, out))
      return true;
    size_t end = text.find('\n', p);
    if (end == npos)
      end = text.size();
    Match m;
    if (pattern.Search(text.substr(p, end - p), m)) {
      out = {m.Group(1), m.Group(2), m.Group(4)};
      return true;
    }
    from = end;
  }
  return false;
}

} // namespace sorvane
