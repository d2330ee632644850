/*
 * Draws a row by itself instead of through the base class: first the selection background, then
 * the text, tabs expanded, in the pen chosen by the model's ErrorRole.
 */
#include "ui/auxiliary/trace_line_delegate.h"

#include <QPainter>

#include "ui/auxiliary/trace_line_model.h"

namespace sorvane {

void TraceLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // The view shares one painter among its rows, so pen and font are restored afterwards.
  painter->save();
  if (option.state & QStyle::State_Selected)
    painter->fillRect(option.rect, kSelectedRow);
  painter->setPen(index.data(TraceLineModel::ErrorRole).toBool() ? kErrorText : kText);
  painter->setFont(option.font);
  painter->drawText(option.rect.adjusted(3, 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs,
                    index.data(Qt::DisplayRole).toString());
  painter->restore();
}

} // namespace sorvane
