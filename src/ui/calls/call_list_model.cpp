/*
 * Answers the table view from the controller and stores no cells itself. Row count and texts
 * therefore change as soon as the controller's list does, and the view has to be told through
 * Reset().
 */
#include "ui/calls/call_list_model.h"

#include <QString>

#include "ui/shared/qt_text.h"
#include "views/calls/call_list_controller.h"

namespace sorvane {

int CallListModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(controller_.RowCount());
}

int CallListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kCallListHeadings.size());
}

QVariant CallListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid())
    return {};
  const CdrPtr call = controller_.CallAtRow(index.row());
  // A row without a call shows empty cells.
  if (!call)
    return {};
  const std::string text = CallListCellText(*call, index.column());
  return ToQString(text);
}

QVariant CallListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(kCallListHeadings.size()))
    return {};
  const std::string_view h = kCallListHeadings[static_cast<size_t>(section)];
  return ToQString(h);
}

} // namespace sorvane
