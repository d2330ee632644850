// The device-alias editor's table: "Device" and an editable "Description"
// over the rows of a DeviceAliasTable. Learnt descriptions are in italics.
#pragma once

#include <QAbstractTableModel>

#include <functional>

namespace sorvane {

class DeviceAliasTable;

class DeviceAliasModel : public QAbstractTableModel {
  Q_OBJECT

public:
  DeviceAliasModel(DeviceAliasTable& table, QObject* parent = nullptr);

  // Told after an edit has been stored in the map.
  void SetEditedHook(std::function<void()> hook) { edited_ = std::move(hook); }
  // The table's rows changed underneath (search, import, clear).
  void Reset(const std::function<void()>& change);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
  DeviceAliasTable& table_;
  std::function<void()> edited_;
};

} // namespace sorvane
