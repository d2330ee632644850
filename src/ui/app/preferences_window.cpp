/*
 * Builds and runs a fixed-size modal dialog that edits the time zone sorting and duplicate-hiding
 * preferences. The constructor lays out the widgets and fills both offset lists before it loads
 * the stored values, since a row can only be selected once it is there. The values on show right
 * after loading become the baseline, and OK passes that baseline with the current values on to be
 * applied.
 */
#include "ui/app/preferences_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/app.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/text_fit.h"

namespace sorvane {

namespace {

constexpr int kGroupLeft = 20;
constexpr int kGroupTop = 20;

void FillPopup(QComboBox* box, std::span<const std::string_view> rows) {
  // A box that already has rows is left alone, so a repeated call cannot double them.
  if (box->count() > 0)
    return;
  for (std::string_view row : rows) {
    const QString text = ToQString(row);
    box->addItem(text, text);
  }
}

void Select(QComboBox* box, std::span<const std::string_view> rows, const std::string& text) {
  // A stored text that is not among the rows gives a negative index and falls back to the first
  // row. Passing -1 on would leave nothing selected and the current text empty.
  const int i = FindListIndex(rows, text);
  box->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

PreferencesWindow::PreferencesWindow(App& app, QWidget* parent) : QDialog(parent), app_(app) {
  setWindowTitle("Sorvane Preferences");
  setFixedSize(500, 300);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);

  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("OkButton");
  ok_->setGeometry(308, 260, 80, 20);
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelButton");
  cancel_->setGeometry(400, 260, 80, 20);

  auto* group = new QGroupBox("Time Zone", this);
  group->setObjectName("GroupBox1");
  group->setGeometry(kGroupLeft, kGroupTop, 460, 84);
  // Positions inside the group are given from the window's corner.
  auto place = [](QWidget* w, int left, int top, int width, int height) {
    // Qt places a child relative to its parent, so window position 32, 44 becomes 12, 24 inside
    // the group.
    w->setGeometry(left - kGroupLeft, top - kGroupTop, width, height);
  };
  sortWithTimezone_ = new QCheckBox("Use Time Zone Offset when Sorting", group);
  sortWithTimezone_->setObjectName("SortWithTimezone");
  place(sortWithTimezone_, 32, 44, 255, 20);
  sortWithTimezone_->setToolTip(
      "Will take GMT offset into account when sorting messages. GMT offset data was added in "
      "Unified CM 10.5(2) and is also available in all VCS / Expressway versions. If GMT offset "
      "is not found, the default offset below is used. ");
  auto* label1 = new QLabel("Default GMT Offset", group);
  place(label1, 32, 69, 128, 20);
  hour_ = new QComboBox(group);
  hour_->setObjectName("GMTOffsetHour");
  place(hour_, 159, 68, 80, 20);
  minutes_ = new QComboBox(group);
  minutes_->setObjectName("GMTOffsetMinutes");
  place(minutes_, 251, 68, 80, 20);
  auto* label2 = new QLabel(":", group);
  place(label2, 244, 68, 9, 19);

  removeDuplicates_ =
      new QCheckBox("Detect duplicate SIP messages in Message Sequence Diagram", this);
  removeDuplicates_->setObjectName("RemoveDuplicateMessageInMsd");
  removeDuplicates_->setGeometry(20, 116, 460, 20);
  auto* label3 = new QLabel("(NOTE: This will also hide any retransmissions)", this);
  label3->setGeometry(39, 135, 441, 20);

  reportError_ = [](QWidget* p, const QString& text) {
    QMessageBox::warning(p, "Sorvane Preferences", text);
  };
  connect(ok_, &QPushButton::clicked, this, [this] { OkButton_Action(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelButton_Action(); });

  FillPopup(hour_, kGMTOffsetHours);
  FillPopup(minutes_, kGMTOffsetMinutes);
  FitTexts(this);
  FitTexts(group);
  Event_Open();
}

void PreferencesWindow::Event_Open() {
  const PreferenceSettings stored = PreferenceSettings::Read(app_.prefs);
  sortWithTimezone_->setChecked(stored.sortWithTimezone);
  Select(hour_, kGMTOffsetHours, stored.gmtHourOffset);
  Select(minutes_, kGMTOffsetMinutes, stored.gmtMinuteOffset);
  removeDuplicates_->setChecked(stored.removeDuplicateMessageInMsd);
  // Read back from the widgets, not copied from `stored`: when a stored offset fell back to the
  // first row, the baseline holds the row on show, so an untouched dialog gives equal values on
  // OK.
  original_ = Shown();
}

PreferenceSettings PreferencesWindow::Shown() const {
  PreferenceSettings s;
  s.sortWithTimezone = sortWithTimezone_->isChecked();
  s.gmtHourOffset = ToStdString(hour_->currentText());
  s.gmtMinuteOffset = ToStdString(minutes_->currentText());
  s.removeDuplicateMessageInMsd = removeDuplicates_->isChecked();
  return s;
}

void PreferencesWindow::OkButton_Action() {
  std::string saveError;
  auto list = ApplyPreferenceSettings(app_, original_, Shown(), &saveError);
  // The error and the list are handled independently: after a save error is reported, a list that
  // came back is still announced, and the dialog closes as accepted either way.
  if (!saveError.empty() && reportError_)
    reportError_(this, ToQString(saveError));
  if (list)
    emit MessageListRetimed(list);
  accept();
}

} // namespace sorvane
