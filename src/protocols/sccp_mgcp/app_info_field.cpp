/*
 * Accepts a literal "|AppInfo" only when blanks and then a bar follow it, and otherwise resumes
 * the search one character past the rejected match.
 */
#include "protocols/sccp_mgcp/app_info_field.h"

#include "core/text.h"

namespace sorvane {

AppInfoField FindAppInfoField(std::string_view text, bool ignoreCase) {
  static constexpr std::string_view kKind = "|AppInfo";
  size_t from = 0;
  while (from < text.size()) {
    const size_t start = ignoreCase ? FindNoCase(text, kKind, from) : text.find(kKind, from);
    if (start == std::string_view::npos)
      return {};
    size_t i = start + kKind.size();
    const size_t blanks = i;
    while (i < text.size() && text[i] == ' ')
      ++i;
    // With two blanks the size is 8 + 2 + 1 = 11; "|AppInfo|" is refused for want of a blank.
    if (i > blanks && i < text.size() && text[i] == '|')
      return {start, i + 1 - start};
    from = start + 1;
  }
  return {};
}

} // namespace sorvane
