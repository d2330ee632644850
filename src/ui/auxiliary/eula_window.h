// The agreement dialog of the first start. Accept stores "EulaAccepted" and
// saves the preferences; Decline (or Escape) ends it unaccepted, and the
// program then ends.
#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace sorvane {

class Preferences;

class EulaWindow : public QDialog {
  Q_OBJECT

public:
  using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;

  explicit EulaWindow(Preferences& prefs, QWidget* parent = nullptr);

  // How a failed save is told (a warning box unless replaced).
  void SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }

  // Shows the dialog modally; true when the user accepted.
  static bool ShowModal(Preferences& prefs);

  void AcceptEula_Action();
  void DeclineButton_Action() { reject(); }

  QPushButton* AcceptEula() const { return accept_; }
  QPushButton* DeclineButton() const { return decline_; }

private:
  Preferences& prefs_;
  QPushButton* accept_ = nullptr;
  QPushButton* decline_ = nullptr;
  ErrorReporter reportError_;
};

} // namespace sorvane
