// The rows of the filter window's list: one per filter line, cells and row
// colours from FilterDataView.
#pragma once

#include <QAbstractTableModel>

namespace sorvane {

class FilterDataView;

class FilterLinesModel : public QAbstractTableModel {
public:
  FilterLinesModel(const FilterDataView& view, QObject* parent);

  // The lines changed: every row is built again.
  void Rebuild();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  const FilterDataView& view_;
};

} // namespace sorvane
