/*
 * Serves a message list to Qt's views as a flat, read-only table, with cell texts and the
 * abnormal-cause flag fetched from MessageRowCells on each request. The row count is taken once,
 * in SetMessageList, so a list that grows later shows its new messages only after being set again.
 */
#include "ui/main/message_list_model.h"

#include <limits>

#include "core/message_list.h"
#include "ui/shared/qt_text.h"
#include "views/main/message_row_cells.h"

namespace sorvane {

MessageListModel::MessageListModel(QObject* parent) : QAbstractTableModel(parent) {}

void MessageListModel::SetMessageList(std::shared_ptr<MessageList> list) {
  beginResetModel();
  list_ = std::move(list);
  const int64_t count = list_ ? list_->GetNumMessages() : 0;
  // Qt counts rows as int: 3,000,000,000 messages would be cut to 2,147,483,647 rows.
  rows_ = static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
  endResetModel();
}

const Message* MessageListModel::MessageAt(int row) const {
  // The list's live count is checked too, in case it has fallen below rows_ since the reset.
  if (!list_ || row < 0 || row >= rows_ || row >= list_->GetNumMessages())
    return nullptr;
  return list_->At(static_cast<size_t>(row)).get();
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : rows_;
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : MessageRowCells::kColumnCount;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  const Message* msg = index.isValid() ? MessageAt(index.row()) : nullptr;
  if (!msg)
    return {};
  switch (role) {
  case Qt::DisplayRole: {
    const std::string text = MessageRowCells::CellText(*msg, index.column());
    return ToQString(text);
  }
  case AbnormalCauseRole:
    return MessageRowCells::IsAbnormalCause(*msg);
  default:
    return {};
  }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= MessageRowCells::kColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  const std::string_view heading = MessageRowCells::kHeadings[static_cast<size_t>(section)];
  return ToQString(heading);
}

} // namespace sorvane
