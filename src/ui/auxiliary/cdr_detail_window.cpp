/*
 * Shows a call's detail record on a canvas taller than the window may be. CreateControls turns the
 * layout table into widgets, whose object names are the keys by which AddData, SetTabOrder and
 * Control find them again. Scrolling goes one way: the wheel changes the bar's value, and the
 * bar's valueChanged signal moves the canvas. A resize of the content area reaches Event_Open
 * through the event filter and refits the bar.
 */
#include "ui/auxiliary/cdr_detail_window.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/auxiliary/cdr_detail_layout.h"
#include "views/shared/command_router.h"

namespace sorvane {

namespace {

using Layout = CdrDetailLayout;

// The caption as it fits the label's box: wrapped lines for a multiline
// label, the last visible line cut with an ellipsis when the text runs over.
QString FittedCaption(const QString& text, const QFont& font, int width, int height,
                      bool multiline) {
  const QFontMetrics fm(font);
  if (!multiline)
    return fm.horizontalAdvance(text) <= width ? text : fm.elidedText(text, Qt::ElideRight, width);
  // Whole lines that fit the box, at least one: a height of 40 with a line spacing of 16 gives 2.
  // The inner max avoids a division by zero.
  const int lines = std::max(1, height / std::max(1, fm.lineSpacing()));
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList out;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid())
      break;
    // The width must be set before textLength is read, because it decides where the line breaks.
    line.setLineWidth(width);
    // The last line that fits takes all the remaining text, not just its own share, so the
    // ellipsis appears exactly when the rest is too wide for it.
    if (static_cast<int>(out.size()) == lines - 1) {
      const QString rest = text.mid(line.textStart());
      out << fm.elidedText(rest, Qt::ElideRight, width);
      break;
    }
    out << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out.join('\n');
}

// Makes the widget for one table row. The rectangle is converted to the parent's coordinates
// first, as setGeometry counts from the parent's corner.
QWidget* MakeControl(const Layout::Control& c, QWidget* parent) {
  const Layout::Rect r = Layout::InParent(c);
  QWidget* w = nullptr;
  switch (c.kind) {
  case Layout::Kind::kPlacard: {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    w = frame;
    break;
  }
  case Layout::Kind::kGroupBox:
    w = new QGroupBox(ToQString(c.caption), parent);
    break;
  case Layout::Kind::kLabel: {
    auto* label = new QLabel(parent);
    const bool multiline = c.flags & Layout::kMultiline;
    const QString full = ToQString(c.caption);
    // A multiline result can differ from the full caption by its line breaks alone. The test for a
    // cut caption below therefore looks for the ellipsis there, and compares the texts only for a
    // single line.
    const QString shown = FittedCaption(full, label->font(), r.width, r.height, multiline);
    label->setText(shown);
    // The line breaks are already in the text; wrapping again could add lines that the box has no
    // room for.
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(((c.flags & Layout::kAlignLeft) ? Qt::AlignLeft : Qt::AlignRight) |
                        Qt::AlignVCenter);
    // A cut caption shows its full text in the tooltip, before its own.
    const bool cut = multiline ? shown.contains(QChar(0x2026)) : shown != full;
    QString tip = ToQString(c.tooltip);
    if (cut)
      tip = tip.isEmpty() ? full : full + "\n\n" + tip;
    label->setToolTip(tip);
    w = label;
    break;
  }
  case Layout::Kind::kTextField: {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFrame(true);
    // Fixed colours keep the fields black on white under a dark desktop palette too.
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    field->setPalette(pal);
    field->setToolTip(ToQString(c.tooltip));
    w = field;
    break;
  }
  }
  // Control finds the widget by this name, so it has to match the name used in the focus order and
  // in the record's texts.
  w->setObjectName(ToQString(c.name));
  w->setGeometry(r.left, r.top, r.width, r.height);
  return w;
}

} // namespace

CdrDetailWindow::CdrDetailWindow(QWidget* parent) : QMainWindow(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopy, this);
  setWindowTitle("CDR Details");
  setWindowFlag(Qt::WindowFullscreenButtonHint, false);

  content_ = new QWidget(this);
  setCentralWidget(content_);
  CreateControls();

  // The width is fixed; the content area keeps the design width and the
  // height is free.
  content_->setMinimumWidth(Layout::kWindowWidth);
  content_->setMaximumWidth(Layout::kWindowWidth);
  setMinimumSize(Layout::kWindowWidth, Layout::kMinimumHeight);
  setMaximumSize(Layout::kWindowWidth, Layout::kMaximumHeight);
  resize(Layout::kWindowWidth, Layout::kWindowHeight);

  // Installed after CreateControls because a resize leads to Event_Open, which uses the scroll
  // bar.
  content_->installEventFilter(this);
  ApplicationRouter().Bind(static_cast<const QWidget*>(this), "FileClose",
                           [this] { return _FileClose_Action(); });
  Event_Open();
}

CdrDetailWindow::~CdrDetailWindow() {
  // The bound action captures this window, so it must be gone before the window is.
  ApplicationRouter().UnbindAll(static_cast<const QWidget*>(this));
}

void CdrDetailWindow::CreateControls() {
  canvas_ = new QWidget(content_);
  canvas_->setObjectName(ToQString(Layout::kCanvasName));
  canvas_->setGeometry(0, 0, Layout::kCanvasWidth, Layout::kCanvasHeight);
  canvas_->setFocusPolicy(Qt::NoFocus);
  canvas_->setAutoFillBackground(true);

  // A parent has to stand before its children in the table. One that is not found yet gives null,
  // and the control then lands on the canvas itself.
  for (const Layout::Control& c : Layout::Controls()) {
    QWidget* parent = c.parent == Layout::kCanvasName ? canvas_ : Control(c.parent);
    MakeControl(c, parent ? parent : canvas_);
  }

  ScrollBar1_ = new QScrollBar(Qt::Vertical, content_);
  ScrollBar1_->setObjectName("ScrollBar1");
  // A provisional range; Event_Open sets the maximum that fits the window's height.
  ScrollBar1_->setRange(0, 400);
  ScrollBar1_->setSingleStep(1);
  ScrollBar1_->setPageStep(20);
  ScrollBar1_->setTracking(true);
  ScrollBar1_->setFocusPolicy(Qt::TabFocus);
  ScrollBar1_->installEventFilter(this);
  connect(ScrollBar1_, &QScrollBar::valueChanged, this, [this] { ScrollBar1_ValueChanged(); });
  SetTabOrder();
}

// Chains the named controls in focus order and puts the scroll bar last. A name without a control
// is skipped, and the chain continues from the last one found.
void CdrDetailWindow::SetTabOrder() {
  QWidget* previous = nullptr;
  for (std::string_view name : Layout::FocusOrder()) {
    QWidget* next = Control(name);
    if (previous && next)
      setTabOrder(previous, next);
    if (next)
      previous = next;
  }
  if (previous)
    setTabOrder(previous, ScrollBar1_);
}

// The search covers the whole tree under the canvas, so controls inside a panel or group box are
// found as well.
QWidget* CdrDetailWindow::Control(std::string_view name) const {
  if (name == Layout::kCanvasName)
    return canvas_;
  return canvas_ ? canvas_->findChild<QWidget*>(ToQString(name)) : nullptr;
}

QLineEdit* CdrDetailWindow::Field(std::string_view name) const {
  return qobject_cast<QLineEdit*>(Control(name));
}

void CdrDetailWindow::AddData(const CdrDataStruct* record) {
  for (const CdrDetailText& t : CdrDetailView::Texts(record))
    if (QLineEdit* field = Field(t.field)) {
      field->setText(ToQString(t.text));
      // Setting the text leaves the cursor at its end; moved back, a long value shows its
      // beginning.
      field->setCursorPosition(0);
    }
}

void CdrDetailWindow::Event_Open() {
  const int height = content_->height();
  ScrollBar1_->setGeometry(Layout::kCanvasWidth, 0, Layout::kScrollBarWidth, height);
  // When the window grows and the new maximum falls below the current value, the bar lowers the
  // value and emits valueChanged, so the canvas follows by itself.
  ScrollBar1_->setMaximum(CdrDetailScroll::Maximum(Layout::kCanvasHeight, height));
}

void CdrDetailWindow::ScrollBar1_ValueChanged() {
  canvas_->move(0, CdrDetailScroll::CanvasTop(ScrollBar1_->value()));
}

bool CdrDetailWindow::_FileClose_Action() {
  close();
  return true;
}

void CdrDetailWindow::wheelEvent(QWheelEvent* event) {
  const int steps = wheel_.WheelSteps(event->angleDelta().y());
  // setValue keeps the result within the bar's range, so turning on at either end does nothing.
  if (steps != 0)
    ScrollBar1_->setValue(ScrollBar1_->value() + steps);
  event->accept();
}

bool CdrDetailWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Resize)
    Event_Open();
  // The bar turns the wheel like the rest of the window.
  if (watched == ScrollBar1_ && event->type() == QEvent::Wheel) {
    // Passed on directly and then claimed, so the bar does not also scroll by its own wheel rule.
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// The window deletes itself on close, so the returned pointer is good only until then.
CdrDetailWindow* ShowCdrDetails(const CdrPtr& record, QWidget* parent) {
  if (!record)
    return nullptr;
  auto* window = new CdrDetailWindow(parent);
  window->AddData(record.get());
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

} // namespace sorvane
