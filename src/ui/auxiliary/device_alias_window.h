// "IP Address Aliases": the device addresses with their descriptions, the
// description column editable. An edit is stored in the shared alias map at
// once; the search field narrows the rows half a second after the last key;
// the aliases go out to and come in from a JSON file; Clear empties them.
#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace sorvane {

class App;
class DeviceAliasModel;
class DeviceAliasTable;

class DeviceAliasWindow : public QMainWindow {
  Q_OBJECT

public:
  // Asks for a file; empty cancels. `save` tells Export from Import.
  using FileChooser = std::function<QString(QWidget* parent, bool save)>;
  using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;
  // Asks the question; true to go on.
  using Confirmer = std::function<bool(QWidget* parent, const QString& question)>;

  explicit DeviceAliasWindow(App& app, QWidget* parent = nullptr);
  ~DeviceAliasWindow() override;

  // The one window, created hidden when none exists; closing ends it.
  static DeviceAliasWindow* DefaultInstance(App& app);
  static DeviceAliasWindow* ExistingInstance();

  // Told after the map changed here (the call-flow header repaints).
  void SetChangedHook(std::function<void()> hook) { changed_ = std::move(hook); }
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  void SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }
  void SetConfirmer(Confirmer confirmer) { confirm_ = std::move(confirmer); }

  // The load's device addresses join the map (with no description).
  void AddIpAddresses(const std::vector<std::string>& addresses);
  // The rows again from the map.
  void PopulateAddressList();

  void SearchAliasTimer_Action();
  void ExportAliasesButton_Action();
  void ImportAliasesButton_Action();
  void ClearAliasesButton_Action();

  DeviceAliasTable& Table() { return *table_; }
  DeviceAliasModel* Model() const { return model_; }
  QTableView* DeviceAliasListbox() const { return list_; }
  QLineEdit* SearchField() const { return search_; }
  QTimer* SearchAliasTimer() const { return timer_; }
  QPushButton* ExportAliasesButton() const { return export_; }
  QPushButton* ImportAliasesButton() const { return import_; }
  QPushButton* ClearAliasesButton() const { return clear_; }

private:
  void Changed();

  App& app_;
  std::unique_ptr<DeviceAliasTable> table_;
  DeviceAliasModel* model_ = nullptr;
  QTableView* list_ = nullptr;
  QLineEdit* search_ = nullptr;
  QTimer* timer_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* clear_ = nullptr;
  std::function<void()> changed_;
  FileChooser chooseFile_;
  ErrorReporter reportError_;
  Confirmer confirm_;
};

} // namespace sorvane
