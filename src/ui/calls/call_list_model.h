// The rows of the call list: one per call of the shown list, cells computed
// when asked.
#pragma once

#include <QAbstractTableModel>

namespace sorvane {

class CallListController;

class CallListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  CallListModel(const CallListController& controller, QObject* parent = nullptr)
      : QAbstractTableModel(parent), controller_(controller) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // The shown list was replaced.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

private:
  const CallListController& controller_;
};

} // namespace sorvane
