// Paints the main window's message rows: grey and white stripes, the
// selected row in blue with white text, and red text for a Q.931 message
// with an abnormal cause, also while it is selected.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace sorvane {

class MessageListDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  static inline const QColor kEvenRow{240, 240, 240};
  static inline const QColor kOddRow{255, 255, 255};
  static inline const QColor kSelectedRow{61, 128, 223};
  static inline const QColor kSelectedText{255, 255, 255};
  static inline const QColor kText{0, 0, 0};
  static inline const QColor kAbnormalText{255, 0, 0};
  // Room kept free on either side of a cell's text.
  static constexpr int kTextMargin = 4;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

} // namespace sorvane
