#include "ui/shared/text_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace sorvane {

namespace {

// Pixels kept free before the next control or the parent's edge.
constexpr int kGap = 4;
// A text is never taken below this size.
constexpr double kSmallestPoints = 6.0;

// The texts a control shows: a pop-up's rows, else its one text.
QStringList TextsOf(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w))
    return {label->text()};
  if (auto* button = qobject_cast<const QAbstractButton*>(w))
    return {button->text()};
  QStringList rows;
  if (auto* popup = qobject_cast<const QComboBox*>(w); popup && !popup->isEditable())
    for (int i = 0; i < popup->count(); ++i)
      rows << popup->itemText(i);
  return rows;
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
  if (auto* popup = qobject_cast<const QComboBox*>(w)) {
    QStyleOptionComboBox option;
    option.initFrom(popup);
    option.editable = false;
    return popup->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popup)
        .width();
  }
  return w->width();
}

int Widest(const QWidget* w, const QStringList& texts) {
  const QFontMetrics metrics(w->font());
  int widest = 0;
  for (const QString& text : texts)
    widest = std::max(widest, metrics.horizontalAdvance(text));
  return widest;
}

bool Fits(const QWidget* w, const QStringList& texts) {
  return Widest(w, texts) <= TextRoom(w) && QFontMetrics(w->font()).height() <= w->height();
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
  const QStringList texts = TextsOf(w);
  if (texts.isEmpty() || Fits(w, texts))
    return;
  const int want = w->width() + Widest(w, texts) - TextRoom(w);
  const int width = std::max(w->width(), std::min(want, RightLimit(w) - w->x()));
  w->resize(width, std::max(w->height(), QFontMetrics(w->font()).height()));
  // Still too narrow: a smaller size of the same font.
  QFont font = w->font();
  while (!Fits(w, texts)) {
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
        (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w) ||
         qobject_cast<QComboBox*>(w)))
      FitText(w);
  }
}

} // namespace sorvane
