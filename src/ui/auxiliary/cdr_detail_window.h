// The read-only window of one call's detail record: a call panel and the
// origination and destination panels on one tall canvas, which a scroll bar
// and the mouse wheel move up and down. Built from the control table of
// CdrDetailLayout, filled once from a record, closed by File > Close. Each
// window is independent, keeps copies of the texts, and deletes itself when
// closed.
#pragma once

#include <QMainWindow>

#include <string_view>

#include "cdr/cdr_data_struct.h"
#include "views/auxiliary/cdr_detail_view.h"

class QLineEdit;
class QScrollBar;

namespace sorvane {

class CdrDetailWindow : public QMainWindow {
  Q_OBJECT

public:
  explicit CdrDetailWindow(QWidget* parent = nullptr);
  ~CdrDetailWindow() override;

  // Writes the record's texts into the fields; without a record every field
  // stays empty.
  void AddData(const CdrDataStruct* record);

  // The control of that name (a panel, box, label or field), or null.
  QWidget* Control(std::string_view name) const;
  QLineEdit* Field(std::string_view name) const;
  QWidget* CdrDetailCanvas() const { return canvas_; }
  QScrollBar* ScrollBar1() const { return ScrollBar1_; }

  // Sets the bar's range for the content area's height.
  void Event_Open();
  void ScrollBar1_ValueChanged();
  bool _FileClose_Action();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void CreateControls();
  void SetTabOrder();

  QWidget* content_ = nullptr;
  QWidget* canvas_ = nullptr;
  QScrollBar* ScrollBar1_ = nullptr;
  CdrDetailScroll wheel_;
};

// Builds a window for the record, fills it and shows it; the caller keeps
// no reference to it. A null record opens nothing.
CdrDetailWindow* ShowCdrDetails(const CdrPtr& record, QWidget* parent = nullptr);

} // namespace sorvane
