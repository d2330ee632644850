// The two text exports of the rows the main window's list shows: the summary
// table of the rows' eight cell texts, and the full decode of each shown
// message. Both are written as UTF-8 and replace the chosen file atomically.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_model.h"

namespace sorvane {

class MessageList;

class MessageListExport {
public:
  static constexpr int kColumnCount = 8;
  // The summary's column headings (they differ from the list's own).
  static constexpr std::array<std::string_view, kColumnCount> kSummaryHeadings = {
      "Timestamp",    "Node / Interface",      "Device IP",    "Direction", "Protocol",
      "Message Name", "TCP Handle / From Tag", "Call Ref / ID"};
  static constexpr std::string_view kSummaryPrefix = "sorvane-summary-export_";
  static constexpr std::string_view kDetailPrefix = "sorvane-detail-export_";
  static constexpr std::string_view kNoRowsText = "There are no messages displayed for export.";
  static constexpr std::string_view kFileType = "text/plain";

  // The rows as the list shows them.
  class RowSource {
  public:
    virtual ~RowSource() = default;
    virtual int64_t RowCount() const = 0;
    virtual std::string CellText(int64_t row, int column) const = 0;
  };

  // Each column's width: the largest byte length of its heading and cells.
  static std::vector<int64_t> CalculateTextWidths(const RowSource& rows);
  // The text followed by blanks up to `width` bytes; a longer text is kept whole.
  static std::string GeneratePaddedString(std::string_view text, int64_t width);
  // The text `count` times (empty for a count below 1).
  static std::string Repeat(std::string_view text, int64_t count);

  // The header line and one line per row, each field padded to its column
  // and followed by three blanks; every line ends with `lineEnd`.
  static std::string BuildSummary(const RowSource& rows, std::string_view lineEnd = "\n");
  // The decode (without the source-file line) of the first `rowCount`
  // messages of the shown list, each ended by an empty line (`lineEnd`).
  // The text stays UTF-8, as the decodes are.
  static std::string BuildDetails(const MessageList& shown, int64_t rowCount,
                                  std::string_view lineEnd = "\n");

  // prefix + "Y-M-D_h-m-s" (no leading zeros, hour 0..23) + ".txt".
  static std::string SuggestedFileName(std::string_view prefix, const CivilTime& now);
  // The same at the current local time (the clock can be replaced for tests).
  static std::string SuggestedFileName(std::string_view prefix,
                                       const std::function<CivilTime()>& clock = CurrentLocalCivil);

  // Writes `content` to a temporary file beside `path` and renames it over
  // `path`, so a failure leaves any previous file whole. False with the reason
  // in `error` when the file cannot be created or written.
  static bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                                  std::string* error);
};

} // namespace sorvane
