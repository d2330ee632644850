/*
 * Lets Qt views list a DebugLog that grows while they show it. shown_ is the row count the views
 * have been told of; an append only queues Flush, which raises shown_ to the log's count.
 */
#include "ui/auxiliary/debug_log_model.h"

#include <QTimer>

#include "core/debug_log.h"
#include "ui/shared/qt_text.h"

namespace sorvane {

DebugLogModel::DebugLogModel(DebugLog& log, QObject* parent)
    : QAbstractListModel(parent), log_(log), shown_(log.Count()) {
  log_.SetListener([this](size_t) { NoteAppended(); });
}

DebugLogModel::~DebugLogModel() {
  // The listener captures this, so it must go before the model does.
  log_.SetListener(nullptr);
}

int DebugLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant DebugLogModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || static_cast<size_t>(index.row()) >= shown_)
    return {};
  const std::string& row = log_.Row(static_cast<size_t>(index.row()));
  return ToQString(row);
}

void DebugLogModel::NoteAppended() {
  // One queued Flush covers later appends too, as it reads the count afresh.
  if (flushPending_)
    return;
  flushPending_ = true;
  QTimer::singleShot(0, this, &DebugLogModel::Flush);
}

void DebugLogModel::Flush() {
  flushPending_ = false;
  const size_t count = log_.Count();
  if (count <= shown_)
    return;
  // The last row is inclusive: with 3 rows shown and 5 in the log, rows 3 to 4 are announced.
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(count - 1));
  shown_ = count;
  endInsertRows();
}

} // namespace sorvane
