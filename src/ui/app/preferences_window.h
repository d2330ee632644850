// The preferences window: time-zone sorting, the default UTC offset and the
// duplicate-message switch of the call-flow diagram. OK stores and saves
// them and, when a time setting changed, re-times and re-sorts the loaded
// messages and hands the list back (MessageListRetimed).
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "views/app/preference_settings.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace sorvane {

class App;
class MessageList;

class PreferencesWindow : public QDialog {
  Q_OBJECT

public:
  using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;

  explicit PreferencesWindow(App& app, QWidget* parent = nullptr);

  // How a failed save is told (a warning box unless replaced).
  void SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }

  void OkButton_Action();
  void CancelButton_Action() { reject(); }
  // What the controls show now.
  PreferenceSettings Shown() const;

  QCheckBox* SortWithTimezone() const { return sortWithTimezone_; }
  QComboBox* GMTOffsetHour() const { return hour_; }
  QComboBox* GMTOffsetMinutes() const { return minutes_; }
  QCheckBox* RemoveDuplicateMessageInMsd() const { return removeDuplicates_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

signals:
  // The loaded list after re-timing and sorting, for the main window to show again.
  void MessageListRetimed(std::shared_ptr<sorvane::MessageList> list);

private:
  void Event_Open();

  App& app_;
  PreferenceSettings original_;
  QCheckBox* sortWithTimezone_ = nullptr;
  QComboBox* hour_ = nullptr;
  QComboBox* minutes_ = nullptr;
  QCheckBox* removeDuplicates_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  ErrorReporter reportError_;
};

} // namespace sorvane
