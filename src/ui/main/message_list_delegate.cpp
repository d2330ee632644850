/*
 * Draws each cell by itself, background first and text on top, without the base class's painting,
 * so no focus frame or icon appears.
 */
#include "ui/main/message_list_delegate.h"

#include <QPainter>

#include "ui/main/message_list_model.h"

namespace sorvane {

void MessageListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  painter->fillRect(option.rect,
                    selected ? kSelectedRow : (index.row() % 2 == 0 ? kEvenRow : kOddRow));
  QColor pen = selected ? kSelectedText : kText;
  // Tested after the selection, so red replaces whichever pen was chosen above.
  if (index.data(MessageListModel::AbnormalCauseRole).toBool())
    pen = kAbnormalText;
  painter->setPen(pen);
  painter->setFont(option.font);
  const QRect textRect = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
  const QString text = index.data(Qt::DisplayRole).toString();
  // Elided to the same width it is drawn in: a cell 100 pixels wide leaves 92 for text.
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
  painter->restore();
}

} // namespace sorvane
