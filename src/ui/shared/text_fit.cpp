#include "ui/shared/text_fit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace sorvane {

namespace {

// Pixels kept free before the next control or the parent's edge.
constexpr int kGap = 4;
// A text is never taken below this size.
constexpr double kSmallestPoints = 6.0;

QString TextOf(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w))
    return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w))
    return button->text();
  return {};
}

// The width that the control's style gives its text.
int TextRoom(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w))
    return label->contentsRect().width() - 2 * label->margin();
  if (auto* box = qobject_cast<const QCheckBox*>(w)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
  }
  if (auto* button = qobject_cast<const QPushButton*>(w)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
  }
  return w->width();
}

bool Fits(const QWidget* w, const QString& text) {
  const QFontMetrics metrics(w->font());
  return metrics.horizontalAdvance(text) <= TextRoom(w) && metrics.height() <= w->height();
}

// How far the control may reach: the nearest sibling that starts to its
// right on the same rows, else the parent's inner edge.
int RightLimit(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  int limit = parent->contentsRect().right() + 1;
  for (const QObject* object : parent->children()) {
    auto* other = qobject_cast<const QWidget*>(object);
    if (!other || other == w || other->isWindow() || other->isHidden())
      continue;
    const QRect r = other->geometry();
    if (r.left() > w->x() && r.top() < w->y() + w->height() && w->y() < r.bottom() + 1)
      limit = std::min(limit, r.left());
  }
  return limit - kGap;
}

void FitText(QWidget* w) {
  const QString text = TextOf(w);
  if (text.isEmpty() || Fits(w, text))
    return;
  const QFontMetrics metrics(w->font());
  const int want = w->width() + metrics.horizontalAdvance(text) - TextRoom(w);
  const int width = std::max(w->width(), std::min(want, RightLimit(w) - w->x()));
  w->resize(width, std::max(w->height(), metrics.height()));
  // Still too narrow: a smaller size of the same font.
  QFont font = w->font();
  while (!Fits(w, text)) {
    if (font.pointSizeF() > 0) {
      if (font.pointSizeF() - 0.5 < kSmallestPoints)
        return;
      font.setPointSizeF(font.pointSizeF() - 0.5);
    } else {
      if (font.pixelSize() <= kSmallestPoints)
        return;
      font.setPixelSize(font.pixelSize() - 1);
    }
    w->setFont(font);
  }
}

} // namespace

void FitTexts(QWidget* parent) {
  for (QObject* object : parent->children()) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w && !w->isWindow() &&
        (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w)))
      FitText(w);
  }
}

} // namespace sorvane
