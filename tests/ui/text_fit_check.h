// Texts that their own control cuts: measured with the control's font
// against the room its style gives the text.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include <optional>

namespace sorvane::test_support {

// The desktop fonts a window is checked with: the default one, a wider
// family and a larger size (set on the application before the window is made).
inline QList<std::pair<const char*, QFont>> DesktopFonts() {
  const QFont normal = QApplication::font();
  QFont mono("DejaVu Sans Mono");
  mono.setPointSizeF(normal.pointSizeF());
  QFont large = normal;
  large.setPointSizeF(normal.pointSizeF() + 2);
  return {{"default font", normal}, {"wide family", mono}, {"larger size", large}};
}

// The data rows of a test run once per desktop font: a "font" column.
inline void AddDesktopFontRows() {
  QTest::addColumn<QFont>("font");
  for (const auto& [name, font] : DesktopFonts())
    QTest::newRow(name) << font;
}

// Sets a font on the application for the lifetime of the object.
class ApplicationFont {
public:
  explicit ApplicationFont(const QFont& font) : saved_(QApplication::font()) {
    QApplication::setFont(font);
  }
  ~ApplicationFont() { QApplication::setFont(saved_); }
  ApplicationFont(const ApplicationFont&) = delete;
  ApplicationFont& operator=(const ApplicationFont&) = delete;

private:
  QFont saved_;
};

// Every cut text of the window's visible labels, check boxes, buttons,
// pop-up rows and group titles: "name 'text' needs N of M px".
inline QStringList CutTexts(const QWidget* window) {
  QStringList cut;
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window))
      continue;
    QStringList texts;
    std::optional<int> room;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->wordWrap())
        continue;
      texts << label->text();
      room = label->contentsRect().width() - 2 * label->margin();
    } else if (auto* box = qobject_cast<const QCheckBox*>(w)) {
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      texts << box->text();
      room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    } else if (auto* button = qobject_cast<const QPushButton*>(w)) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      texts << button->text();
      room =
          button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
      if (combo->isEditable())
        continue;
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = false;
      for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
      room = combo->style()
                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                 .width();
    } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
      texts << group->title();
      room = group->width();
    }
    if (!room)
      continue;
    const QFontMetrics metrics(w->font());
    for (const QString& text : texts) {
      const int need = metrics.horizontalAdvance(text);
      if (need > *room || metrics.height() > w->height())
        cut << QString("%1 '%2' needs %3x%4 of %5x%6 px")
                   .arg(w->objectName(), text)
                   .arg(need)
                   .arg(metrics.height())
                   .arg(*room)
                   .arg(w->height());
    }
  }
  return cut;
}

} // namespace sorvane::test_support
