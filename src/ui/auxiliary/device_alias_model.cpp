/*
 * Maps a DeviceAliasTable onto two columns, address and description, and keeps no copy of the
 * rows. An edit passes through setData into the table, then out to the views by dataChanged and to
 * the owner by the edited hook. Changes that can alter the set of rows must go through Reset.
 */
#include "ui/auxiliary/device_alias_model.h"

#include <QFont>

#include "ui/shared/qt_text.h"
#include "views/auxiliary/device_alias_table.h"

namespace sorvane {

namespace {} // namespace

DeviceAliasModel::DeviceAliasModel(DeviceAliasTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

// The change runs between the two calls, so views drop their indexes and selection and read
// everything anew afterwards.
void DeviceAliasModel::Reset(const std::function<void()>& change) {
  beginResetModel();
  change();
  endResetModel();
}

int DeviceAliasModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(table_.Rows().size());
}

int DeviceAliasModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant DeviceAliasModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  const DeviceAliasTable::Row& row = table_.Rows()[static_cast<size_t>(index.row())];
  // A row that is untyped but has no description counts as neither: it gets no italics and no
  // tooltip.
  const bool learnt = !row.typed && !row.description.empty();
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return ToQString(index.column() == 0 ? row.ip : row.description);
  case Qt::FontRole:
    if (index.column() == 1 && learnt) {
      QFont font;
      font.setItalic(true);
      return font;
    }
    return {};
  case Qt::ToolTipRole:
    if (index.column() == 1 && !row.description.empty())
      return learnt ? QString("Learnt from a trace") : QString("Typed");
    return {};
  default:
    return {};
  }
}

QVariant DeviceAliasModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  return section == 0 ? QString("Device") : QString("Description");
}

Qt::ItemFlags DeviceAliasModel::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 1)
    f |= Qt::ItemIsEditable;
  return f;
}

bool DeviceAliasModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != 1)
    return false;
  // The bytes are held in a local because the string_view passed below only points into them.
  const QByteArray text = value.toString().toUtf8();
  if (!table_.SetDescription(static_cast<size_t>(index.row()),
                             std::string_view(text.constData(), static_cast<size_t>(text.size()))))
    return false;
  // Reached only when the table took the text; a refused edit sends no signal and skips the hook.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 1));
  if (edited_)
    edited_();
  return true;
}

} // namespace sorvane
