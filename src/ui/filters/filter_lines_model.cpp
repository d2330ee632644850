/*
 * Serves the filter list's table directly from the view logic. It keeps no rows of its own: row
 * counts and cell texts are read from view_ when Qt asks, and colours and headings come from
 * static functions of FilterDataView. Since view_ sends no signal here, Rebuild must be called
 * after the lines change.
 */
#include "ui/filters/filter_lines_model.h"

#include <QColor>

#include "ui/shared/qt_text.h"
#include "views/filters/filter_data_view.h"

namespace sorvane {

FilterLinesModel::FilterLinesModel(const FilterDataView& view, QObject* parent)
    : QAbstractTableModel(parent), view_(view) {}

void FilterLinesModel::Rebuild() {
  // A full reset also invalidates persistent indexes, so a selection in an attached view does not
  // survive it.
  beginResetModel();
  endResetModel();
}

int FilterLinesModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children; 0 keeps the table flat.
  return parent.isValid() ? 0 : static_cast<int>(view_.RowCount());
}

int FilterLinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FilterDataView::kColumnCount;
}

QVariant FilterLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid())
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return ToQString(view_.CellText(index.row(), index.column()));
  case Qt::BackgroundRole: {
    // The selected row's colours come from the view's palette.
    const FilterDataView::Rgb c = FilterDataView::RowBackground(index.row(), false);
    return QColor(c.r, c.g, c.b);
  }
  case Qt::ForegroundRole: {
    const FilterDataView::Rgb c = FilterDataView::RowTextColour(false);
    return QColor(c.r, c.g, c.b);
  }
  default:
    return {};
  }
}

QVariant FilterLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= FilterDataView::kColumnCount)
    return {};
  const std::string_view heading = FilterDataView::Headings()[static_cast<size_t>(section)];
  return ToQString(heading);
}

} // namespace sorvane
