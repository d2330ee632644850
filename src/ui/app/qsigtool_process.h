// The qsigtool helper as a child process: started once at start-up, counted
// available when its prompt shows, told "quit" at shutdown. A helper that
// never showed its prompt is ended at once.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

namespace sorvane {

class App;

class QsigtoolProcess : public QObject {
  Q_OBJECT

public:
  static constexpr const char* kPrompt = "Enter Hex String>";
  static constexpr int kMaxPolls = 30;
  static constexpr int kPollMsec = 100;

  explicit QsigtoolProcess(App& app, QObject* parent = nullptr);
  ~QsigtoolProcess() override;

  // The helper's file in the program's own folder.
  static QString DefaultPath();
  // Starts `program` (no shell, no arguments), waits for the prompt and sets
  // App::qsigtoolAvailable; logs what it found.
  void Start(const QString& program);
  // Sends "quit" to an available helper and makes sure it has ended.
  void Quit();
  // The running helper; null before Start.
  QProcess* Process() const { return cmd_shell_; }

private:
  void End();

  App& app_;
  QProcess* cmd_shell_ = nullptr;
};

} // namespace sorvane
