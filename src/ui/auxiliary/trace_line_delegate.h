// Paints a trace-line viewer's rows: selected rows on light blue, lines that
// hold "error" in red.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace sorvane {

class TraceLineDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  static inline const QColor kSelectedRow{166, 182, 255};
  static inline const QColor kText{0, 0, 0};
  static inline const QColor kErrorText{255, 0, 0};

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

} // namespace sorvane
