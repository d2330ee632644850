// The debug log's rows as a one-column list model. Appends made while a
// load runs are announced to the view in one batch when the event loop
// next runs.
#pragma once

#include <QAbstractListModel>

#include <cstddef>

namespace sorvane {

class DebugLog;

class DebugLogModel : public QAbstractListModel {
  Q_OBJECT

public:
  explicit DebugLogModel(DebugLog& log, QObject* parent = nullptr);
  ~DebugLogModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Announces the rows appended since the last batch.
  void Flush();

private:
  void NoteAppended();

  DebugLog& log_;
  size_t shown_ = 0;
  bool flushPending_ = false;
};

} // namespace sorvane
