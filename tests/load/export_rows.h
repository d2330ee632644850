// What the load tests and the split-load fuzz target compare of two loads:
// the message list as the export's rows, and debug-log rows without their
// local time.
#pragma once

#include <cstdint>
#include <string>

#include "core/message_list.h"
#include "views/main/message_list_export.h"
#include "views/main/message_row_cells.h"

namespace sorvane::testing {

// The rows of a message list as the summary export reads them; a missing
// message gives empty cells.
class MessageRows : public MessageListExport::RowSource {
public:
  explicit MessageRows(const MessageList& list) : list_(list) {}
  int64_t RowCount() const override { return list_.GetNumMessages(); }
  std::string CellText(int64_t row, int column) const override {
    const MessagePtr& m = list_.At(static_cast<size_t>(row));
    return m ? MessageRowCells::CellText(*m, column) : std::string();
  }

private:
  const MessageList& list_;
};

// A debug-log row without the local time ("yyyy-mm-dd hh:mm:ss") the intake
// rows begin with.
inline std::string WithoutLocalTime(const std::string& row) {
  const bool timed = row.size() >= 19 && row[4] == '-' && row[7] == '-' && row[10] == ' ' &&
                     row[13] == ':' && row[16] == ':';
  return timed ? row.substr(19) : row;
}

} // namespace sorvane::testing
