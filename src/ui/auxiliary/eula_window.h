// The agreement dialog of the first start. Accept stores "EulaAccepted" and
// saves the preferences; Decline (or Escape) ends it unaccepted, and the
// program then ends.
#pragma once

#include <QDialog>

class QPushButton;

namespace sorvane {

class Preferences;

class EulaWindow : public QDialog {
  Q_OBJECT

public:
  explicit EulaWindow(Preferences& prefs, QWidget* parent = nullptr);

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
};

} // namespace sorvane
