/*
 * Feeds the lines that a TraceLineView passes to a table view. EndChange stores the row count, and
 * rowCount and data answer from that stored count.
 */
#include "ui/auxiliary/trace_line_model.h"

#include <algorithm>
#include <limits>

#include "ui/shared/qt_text.h"

namespace sorvane {

TraceLineModel::TraceLineModel(QObject* parent) : QAbstractTableModel(parent) {}

void TraceLineModel::EndChange() {
  // Qt counts rows in int, so a larger count is capped at 2147483647. It is stored before
  // endResetModel because attached views ask for it during the reset.
  rows_ = static_cast<int>(
      std::min<size_t>(view_.RowCount(), static_cast<size_t>(std::numeric_limits<int>::max())));
  endResetModel();
}

int TraceLineModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TraceLineModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

QVariant TraceLineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_)
    return {};
  const std::string_view text = view_.RowText(static_cast<size_t>(index.row()));
  switch (role) {
  case Qt::DisplayRole:
    return ToQString(text);
  case ErrorRole:
    return TraceLineView::IsErrorText(text);
  default:
    return {};
  }
}

} // namespace sorvane
