// The trace-line viewer: the raw lines of one trace file, one row per line,
// opened at a message's source line. Finds text (300 ms after the last
// change), hides keep-alive lines, steps between error lines and paints
// them red. Each viewer is independent and deletes itself when closed.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace sorvane {

class TraceLineList;
class TraceLineModel;

class MyTraceWindow : public QMainWindow {
  Q_OBJECT

public:
  explicit MyTraceWindow(QWidget* parent = nullptr);
  ~MyTraceWindow() override;

  // Shows every line of the list, row r holding line r + 1; no filter applies.
  void SetNewMessageList(std::shared_ptr<const TraceLineList> lines);
  // Scrolls so that the row is the top row and selects it (-1: nothing).
  void SetScrollPosition(int row);
  void SetListIndex(int row);
  // The first selected row, -1 when none.
  int ListIndex() const;
  int RowCount() const;
  QString RowText(int row) const;

  // The filter pass with the find text last applied and the keep-alive box.
  void FilterList();

  // --- control handlers ---
  void FindEditBox_TextChange();
  void SearchTimer_Action();
  void ClearButton_Action();
  void KACheckBox_Action();
  void PreviousErrButton_Action();
  void NextErrButton_Action();
  bool _FileClose_Action();

  // The controls, for tests and the openers.
  QTableView* TraceDataList() const { return TraceDataList_; }
  QLineEdit* FindEditBox() const { return FindEditBox_; }
  QCheckBox* KACheckBox() const { return KACheckBox_; }
  QTimer* SearchTimer() const { return SearchTimer_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FillListBox();
  void CopySelectedRows();
  void ShowContextMenu(const QPoint& globalPos);

  TraceLineModel* model_ = nullptr;
  QLabel* StaticText1_ = nullptr;
  QLineEdit* FindEditBox_ = nullptr;
  QPushButton* ClearButton_ = nullptr;
  QCheckBox* KACheckBox_ = nullptr;
  QPushButton* PreviousErrButton_ = nullptr;
  QPushButton* NextErrButton_ = nullptr;
  QTableView* TraceDataList_ = nullptr;
  QTimer* SearchTimer_ = nullptr;

  // The find state: whether the text criterion is on, and its text.
  bool UseFilterText_ = false;
  std::string FilterText_;
};

} // namespace sorvane
