/*
 * Builds the export texts in memory and, as a separate step, writes a text to disk. BuildSummary
 * reads the row source twice, first to measure the columns and then to write them, so the source
 * must give the same rows both times for the padding to fit. BuildDetails does not use the cell
 * texts but asks each message for its decode.
 */
#include "views/main/message_list_export.h"

#include <cstdio>

#include "core/file_io.h"
#include "core/message.h"
#include "core/message_list.h"

namespace sorvane {

// Starting from the heading lengths keeps the header aligned even without rows. "Protocol" starts
// at 8: a 4-byte cell leaves that, an 11-byte cell raises it to 11. GeneratePaddedString must
// measure in bytes too, or the columns drift.
std::vector<int64_t> MessageListExport::CalculateTextWidths(const RowSource& rows) {
  std::vector<int64_t> widths;
  widths.reserve(kColumnCount);
  for (std::string_view heading : kSummaryHeadings)
    widths.push_back(static_cast<int64_t>(heading.size()));
  for (int64_t i = 0; i < rows.RowCount(); ++i) {
    for (int j = 0; j < kColumnCount; ++j) {
      const auto n = static_cast<int64_t>(rows.CellText(i, j).size());
      if (widths[j] < n)
        widths[j] = n;
    }
  }
  return widths;
}

std::string MessageListExport::GeneratePaddedString(std::string_view text, int64_t width) {
  const auto n = static_cast<int64_t>(text.size());
  std::string padded(text);
  if (n >= width)
    return padded;
  padded.append(Repeat(" ", width - n));
  return padded;
}

std::string MessageListExport::Repeat(std::string_view text, int64_t count) {
  // This check must come before the reserve, where a negative count cast to size_t would become a
  // huge size.
  if (count <= 0 || text.empty())
    return {};
  std::string result;
  result.reserve(text.size() * static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i)
    result.append(text);
  return result;
}

std::string MessageListExport::BuildSummary(const RowSource& rows, std::string_view lineEnd) {
  const std::vector<int64_t> widths = CalculateTextWidths(rows);
  std::string out;
  // The last column is padded like the others, so lines end in blanks. With no cell longer than
  // its heading, a line has 97 bytes of columns and 24 of gaps, 121 before the line end.
  auto appendField = [&](std::string_view text, int column) {
    out.append(GeneratePaddedString(text, widths[column]));
    out.append("   ");
  };
  for (int j = 0; j < kColumnCount; ++j)
    appendField(kSummaryHeadings[j], j);
  out.append(lineEnd);
  for (int64_t i = 0; i < rows.RowCount(); ++i) {
    for (int j = 0; j < kColumnCount; ++j)
      appendField(rows.CellText(i, j), j);
    out.append(lineEnd);
  }
  return out;
}

std::string MessageListExport::BuildDetails(const MessageList& shown, int64_t rowCount,
                                            std::string_view lineEnd) {
  std::string out;
  for (int64_t i = 0; i < rowCount; ++i) {
    // Rows count from 0 but GetMessageN from 1. A null message is skipped without leaving an empty
    // line.
    MessagePtr msg = shown.GetMessageN(i + 1);
    if (!msg)
      continue;
    const std::string decode = msg->Decode(false);
    out.append(decode);
    // Each decode ends with an empty line, also one whose last line has no
    // line end (a SIP decode's time line).
    if (!decode.empty() && decode.back() != '\n')
      out.append(lineEnd);
    // An empty decode skips the line end above but still gets this one.
    out.append(lineEnd);
  }
  return out;
}

std::string MessageListExport::SuggestedFileName(std::string_view prefix, const CivilTime& now) {
  char stamp[128];
  // The casts make the arguments match %lld whatever integer types CivilTime uses.
  std::snprintf(stamp, sizeof stamp, "%lld-%lld-%lld_%lld-%lld-%lld.txt",
                static_cast<long long>(now.year), static_cast<long long>(now.month),
                static_cast<long long>(now.day), static_cast<long long>(now.hour),
                static_cast<long long>(now.minute), static_cast<long long>(now.second));
  std::string name(prefix);
  name.append(stamp);
  return name;
}

std::string MessageListExport::SuggestedFileName(std::string_view prefix,
                                                 const std::function<CivilTime()>& clock) {
  // Calling an empty std::function would throw, so an empty clock falls back to the local time.
  return SuggestedFileName(prefix, clock ? clock() : CurrentLocalCivil());
}

bool MessageListExport::WriteFileAtomically(const std::filesystem::path& path,
                                            std::string_view content, std::string* error) {
  FileSaveError failure;
  if (SaveFileReplacing(path, content, &failure))
    return true;
  // `error` may be null, and it is left untouched on success.
  if (error)
    *error = "Cannot " + failure.step + " " + PathToUtf8(path) + ": " + failure.reason;
  return false;
}

} // namespace sorvane
