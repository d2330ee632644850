/*
 * Shows a call-flow diagram as separate canvases for body, header and timestamps, which draw from
 * one MscDraw object. GenerateDiagram builds that object from a message list and gives it to the
 * shared window through SetDiagram. The scroll bars set the diagram's offsets, and the canvases
 * then repaint from them. Real check boxes are laid over the header and moved as it scrolls, while
 * their ticks live in the diagram. A press on the body opens a details pane; a press on the header
 * swaps columns or opens the description editor. After a change of size or columns, UpdateResize
 * must come before PlaceCheckboxes.
 */
#include "ui/callflow/call_flow_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "core/file_io.h"
#include "core/message_list.h"
#include "ui/auxiliary/device_alias_window.h"
#include "ui/auxiliary/trace_viewer_opener.h"
#include "ui/callflow/qt_diagram_surface.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/callflow/diagram_builder.h"
#include "views/main/anchor_layout.h"
#include "views/shared/command_router.h"

namespace sorvane {

namespace {

// The shared window, or null. The first window built enters itself here and its destructor clears
// the entry, so the pointer does not outlive the window.
CallFlowWindow* gInstance = nullptr;

// The content size for which the rectangles in kPlacements are given.
constexpr int kDesignWidth = 890;
constexpr int kDesignHeight = 599;
constexpr unsigned L = AnchorLayout::kLeft, T = AnchorLayout::kTop, R = AnchorLayout::kRight,
                   B = AnchorLayout::kBottom;
constexpr int kCheckboxSize = 20;
// Three rows per wheel notch.
constexpr int kWheelUnitsPerStep = 40;

// A plain canvas whose paint and mouse events go to the window.
class Canvas : public QWidget {
public:
  // WA_OpaquePaintEvent tells Qt not to clear the canvas first, so the paint handler has to cover
  // the whole area. Without a focus policy, a press on a canvas leaves the keyboard focus where it
  // was.
  explicit Canvas(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setFont(QtDiagramSurface::CanvasFont());
  }
  // A handler left empty is skipped, so a canvas sets just those it needs.
  std::function<void(QPainter&)> paint;
  std::function<void(int, int)> press;
  std::function<void(int, int)> move;
  std::function<void(int, int)> drag;
  std::function<void()> release;
  std::function<void(int, int)> wheel;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    if (paint)
      paint(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (press && e->button() == Qt::LeftButton)
      press(e->position().toPoint().x(), e->position().toPoint().y());
  }
  // With the left button down, movement goes to drag, otherwise to move. Movement with no button
  // held reaches a widget only when mouse tracking is on, as it is for the details pane.
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    if (e->buttons() & Qt::LeftButton) {
      if (drag)
        drag(at.x(), at.y());
    } else if (move) {
      move(at.x(), at.y());
    }
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (release)
      release();
  }
  void wheelEvent(QWheelEvent* e) override {
    // The base class ignores the event, so it passes to the parent. The details pane has no wheel
    // handler, so its wheel events reach the body canvas.
    if (!wheel)
      return QWidget::wheelEvent(e);
    // The sign is flipped because turning the wheel away from the user gives a positive delta but
    // must lower the bar's value. A usual notch of 120 units gives -120 / 40 = -3 steps.
    wheel(-e->angleDelta().x() / kWheelUnitsPerStep, -e->angleDelta().y() / kWheelUnitsPerStep);
    e->accept();
  }
};

struct Placement {
  // Must equal the object name given in BuildControls, since Relayout finds the widget by it; a
  // name without a widget is skipped.
  const char* name;
  AnchorLayout::Rect rect;
  unsigned anchors;
};

constexpr Placement kPlacements[] = {
    // The body runs under both scroll bars, which lie in front of it.
    {"Canvas1", {110, 70, 768, 514}, L | T | R | B},
    {"vertScroll", {873, 70, 17, 514}, T | R | B},
    {"horizScroll", {110, 582, 768, 17}, L | R | B},
    {"TimestampCanvas", {0, 70, 110, 530}, L | T | B},
    {"HeaderCanvas", {110, 8, 781, 62}, L | T | R},
    {"LogoCanvas", {0, 0, 110, 70}, L | T},
    {"TitleCanvas", {110, 0, 781, 8}, L | T | R},
};

} // namespace

CallFlowWindow::CallFlowWindow(App& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  if (!gInstance)
    gInstance = this;
  setAttribute(Qt::WA_DeleteOnClose);
  SorvaneMenuBar::Install(MenuBarKind::kMenuBarOnlyCopyPaste, this);
  setWindowTitle("Call Flow Sequence Diagram");
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  // The controls must exist before a resize event can arrive, because Relayout uses content_ and
  // the editor without checking them.
  BuildControls();
  ApplicationRouter().Bind(this, "FileClose", [this] {
    close();
    return true;
  });
  // The menu bar's height is added so that the content keeps its design height: with a bar of 24
  // pixels the window is 623 high.
  resize(kDesignWidth, kDesignHeight + (menuBar() ? menuBar()->sizeHint().height() : 0));
  // Opened without a diagram: nothing to range or repaint yet.
  Log("Open");
  Log("Open Done");
}

CallFlowWindow::~CallFlowWindow() {
  ApplicationRouter().UnbindAll(this);
  // A window that is not the shared one leaves the pointer alone.
  if (gInstance == this)
    gInstance = nullptr;
}

CallFlowWindow* CallFlowWindow::DefaultInstance(App& app) {
  // The constructor enters the new window in gInstance, so the return below gives that window.
  if (!gInstance) {
    auto* window = new CallFlowWindow(app);
    window->show();
  }
  return gInstance;
}

CallFlowWindow* CallFlowWindow::ExistingInstance() {
  return gInstance;
}

CallFlowWindow* CallFlowWindow::GenerateDiagram(App& app, const std::shared_ptr<MessageList>& shown,
                                                const MessageDialog& showMessage) {
  if (!shown) {
    showMessage("Please open a file before Generating Graph");
    return nullptr;
  }
  // The value that stands if reading the preference throws.
  bool removeDuplicates = true;
  try {
    removeDuplicates = app.prefs.GetBoolean("RemoveDuplicateMessageInMsd");
  } catch (const std::exception&) {
    // The preference's default.
  }
  // The whole diagram first; the window only ever holds a finished one.
  std::unique_ptr<MscDraw> diagram = DiagramBuilder::Build(*shown, removeDuplicates, &app.debugLog);
  CallFlowWindow* window = DefaultInstance(app);
  window->SetDiagram(std::move(diagram));
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

// Creates the widgets and connects them. The paint handlers look at msc_ each time they run, so a
// new diagram needs a repaint and no new wiring. The order of creation matters, because later
// siblings lie in front of earlier ones.
void CallFlowWindow::BuildControls() {
  content_ = new QWidget(this);
  content_->setObjectName("content");
  QPalette white = content_->palette();
  white.setColor(QPalette::Window, Qt::white);
  content_->setPalette(white);
  content_->setAutoFillBackground(true);
  setCentralWidget(content_);

  auto* body = new Canvas(content_, "Canvas1");
  Canvas1_ = body;
  body->paint = [this, body](QPainter& p) {
    Log("Canvas1 Paint");
    if (msc_) {
      QtDiagramSurface g(p, body->width(), body->height());
      msc_->DrawDiagram(g);
    } else {
      p.fillRect(body->rect(), Qt::white);
    }
    Log("Canvas1 Paint Done");
  };
  body->press = [this](int x, int y) { Canvas1_MouseDown(x, y); };
  body->wheel = [this](int dx, int dy) { Canvas1_MouseWheel(dx, dy); };

  auto* header = new Canvas(content_, "HeaderCanvas");
  HeaderCanvas_ = header;
  header->paint = [this, header](QPainter& p) {
    Log("Header Canvas Paint");
    if (msc_) {
      QtDiagramSurface g(p, header->width(), header->height());
      // The aliases are passed at each paint, so a changed description appears with the next
      // repaint of the header.
      msc_->DrawHeader(g, app_.deviceAliasList);
    } else {
      p.fillRect(header->rect(), Qt::white);
    }
    Log("Header Canvas Paint Done");
  };
  header->press = [this](int x, int y) { HeaderCanvas_MouseDown(x, y); };

  auto* times = new Canvas(content_, "TimestampCanvas");
  TimestampCanvas_ = times;
  times->paint = [this, times](QPainter& p) {
    Log("Timestamp Canvas Paint");
    if (msc_) {
      QtDiagramSurface g(p, times->width(), times->height());
      msc_->DrawTimestamps(g);
    } else {
      p.fillRect(times->rect(), Qt::white);
    }
    Log("Timestamp Canvas Paint Done");
  };
  // The wheel over the timestamps uses the body's handler, so both areas scroll together.
  times->wheel = [this](int dx, int dy) { Canvas1_MouseWheel(dx, dy); };

  auto* logo = new Canvas(content_, "LogoCanvas");
  LogoCanvas_ = logo;
  logo->paint = [logo](QPainter& p) {
    p.fillRect(logo->rect(), Qt::white);
    p.setPen(Qt::black);
    const int w = logo->width(), h = logo->height();
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
  };
  auto* title = new Canvas(content_, "TitleCanvas");
  TitleCanvas_ = title;
  title->paint = [title](QPainter& p) { p.fillRect(title->rect(), Qt::white); };

  // Created after the body canvas so that the bars lie in front of the strip where they overlap.
  vertScroll_ = new QScrollBar(Qt::Vertical, content_);
  vertScroll_->setObjectName("vertScroll");
  horizScroll_ = new QScrollBar(Qt::Horizontal, content_);
  horizScroll_->setObjectName("horizScroll");
  for (QScrollBar* bar : {vertScroll_, horizScroll_}) {
    // No travel until UpdateResize sets the maxima from a diagram. One step stands for one line
    // vertically and for kHorizontalStep horizontally.
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    bar->setTracking(true);
  }
  connect(vertScroll_, &QScrollBar::valueChanged, this,
          [this](int value) { VertScroll_ValueChanged(value); });
  connect(horizScroll_, &QScrollBar::valueChanged, this,
          [this](int value) { HorizScroll_ValueChanged(value); });

  CombineButton_ = new QPushButton("Combine >>", LogoCanvas_);
  CombineButton_->setObjectName("CombineButton");
  CombineButton_->setGeometry(10, 23, 91, 20);
  connect(CombineButton_, &QPushButton::clicked, this, [this] { CombineButton_Action(); });
  DeviceAliasesButton_ = new QPushButton("Aliases", LogoCanvas_);
  DeviceAliasesButton_->setObjectName("DeviceAliasesButton");
  DeviceAliasesButton_->setGeometry(10, 46, 91, 20);
  connect(DeviceAliasesButton_, &QPushButton::clicked, this,
          [this] { DeviceAliasesButton_Action(); });

  // The template box, never a column's.
  templateBox_ = new QCheckBox(HeaderCanvas_);
  templateBox_->setObjectName("ColumnCheckbox");
  templateBox_->setGeometry(49, 20, kCheckboxSize, kCheckboxSize);
  templateBox_->hide();

  // The details pane, floating over the body.
  auto* pane = new Canvas(Canvas1_, "MessageDetailsCanvas");
  // The pane is a child of the body canvas, so its position is in the body's coordinates and it is
  // clipped at the body's edges.
  MessageDetailsCanvas_ = pane;
  // Needed for the resize cursors: MouseMove has to run before a button is pressed.
  pane->setMouseTracking(true);
  pane->setGeometry(68, 75, 637, 414);
  pane->paint = [pane](QPainter& p) {
    p.fillRect(pane->rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(pane->rect().adjusted(0, 0, -1, -1));
  };
  pane->move = [this](int x, int y) { MessageDetailsCanvas_MouseMove(x, y); };
  pane->press = [this](int x, int y) { MessageDetailsCanvas_MouseDown(x, y); };
  pane->drag = [this](int x, int y) { MessageDetailsCanvas_MouseDrag(x, y); };
  pane->release = [this] { MessageDetailsCanvas_MouseUp(); };
  MessageDetailsText_ = new QPlainTextEdit(pane);
  MessageDetailsText_->setObjectName("MessageDetailsText");
  MessageDetailsText_->setReadOnly(true);
  // The margins of 7 and 8 pixels at left, right and bottom leave the pane's 4-pixel resize edges
  // uncovered.
  MessageDetailsText_->setGeometry(8, 26, 622, 380);
  MessageDetailsText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MessageDetailsText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DetailsCloseButton_ = new QPushButton("Close", pane);
  DetailsCloseButton_->setObjectName("DetailsCloseButton");
  DetailsCloseButton_->setGeometry(9, 4, 80, 20);
  connect(DetailsCloseButton_, &QPushButton::clicked, this,
          [this] { DetailsCloseButton_Action(); });
  DetailsShowInTraceButton_ = new QPushButton("Show in Trace", pane);
  DetailsShowInTraceButton_->setObjectName("DetailsShowInTraceButton");
  DetailsShowInTraceButton_->setGeometry(101, 4, 115, 20);
  connect(DetailsShowInTraceButton_, &QPushButton::clicked, this,
          [this] { DetailsShowInTraceButton_Action(); });
  pane->hide();
  MessageDetailsText_->hide();

  // The description editor, in front of the header and the body.
  auto* editor = new QFrame(content_);
  EditDescriptionCanvas_ = editor;
  editor->setObjectName("EditDescriptionCanvas");
  editor->setFrameShape(QFrame::Box);
  editor->setLineWidth(1);
  editor->setAutoFillBackground(true);
  editor->setPalette(white);
  editor->setGeometry(196, 32, 400, 92);
  EditDescriptionLabel_ = new QLabel("Untitled", editor);
  EditDescriptionLabel_->setObjectName("EditDescriptionLabel");
  EditDescriptionLabel_->setGeometry(15, 9, 360, 20);
  EditDescriptionTextField_ = new QLineEdit(editor);
  EditDescriptionTextField_->setObjectName("EditDescriptionTextField");
  EditDescriptionTextField_->setGeometry(9, 34, 382, 22);
  EditDescriptionCancel_ = new QPushButton("Cancel", editor);
  EditDescriptionCancel_->setObjectName("EditDescriptionCancel");
  EditDescriptionCancel_->setGeometry(225, 63, 80, 20);
  EditDescriptionOk_ = new QPushButton("OK", editor);
  EditDescriptionOk_->setObjectName("EditDescriptionOk");
  EditDescriptionOk_->setGeometry(310, 63, 80, 20);
  EditDescriptionOk_->setDefault(true);
  connect(EditDescriptionOk_, &QPushButton::clicked, this, [this] { EditDescriptionOk_Action(); });
  connect(EditDescriptionTextField_, &QLineEdit::returnPressed, this,
          [this] { EditDescriptionOk_Action(); });
  connect(EditDescriptionCancel_, &QPushButton::clicked, this,
          [this] { EditDescriptionCancel_Action(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), editor);
  // Limits Escape to the editor and its children, so the key is not taken while the focus is
  // elsewhere.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { EditDescriptionCancel_Action(); });
  editor->hide();

  // Gives the content a definite size before the first Relayout, which measures it.
  content_->resize(kDesignWidth, kDesignHeight);
  Relayout();
}

void CallFlowWindow::Relayout() {
  const int width = content_->width();
  const int height = content_->height();
  for (const Placement& p : kPlacements) {
    // Direct children only: widgets nested in a canvas, such as the details pane, keep their own
    // geometry.
    auto* widget = content_->findChild<QWidget*>(p.name, Qt::FindDirectChildrenOnly);
    if (!widget)
      continue;
    const AnchorLayout::Rect r =
        AnchorLayout::Place(p.rect, p.anchors, kDesignWidth, kDesignHeight, width, height);
    widget->setGeometry(r.left, r.top, r.width, r.height);
  }
  // Keeps the editor in front of the canvases it floats over.
  EditDescriptionCanvas_->raise();
}

void CallFlowWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Log("Resized");
  // The canvases get their new sizes first, because the scroll ranges and the check boxes are
  // worked out from them.
  Relayout();
  if (msc_) {
    UpdateResize();
    PlaceCheckboxes();
  }
  Log("Resized Done");
}

bool CallFlowWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    Log("Activate");
    if (msc_)
      UpdateResize();
    Log("Activate Done");
  }
  return QMainWindow::event(event);
}

void CallFlowWindow::Log(const char* text) {
  app_.LogDebug(text);
}

void CallFlowWindow::ShowMessage(const QString& text) {
  // A dialog set in messageDialog_ takes the place of the message box.
  if (messageDialog_)
    messageDialog_(text);
  else
    QMessageBox::information(this, "Call Flow Sequence Diagram", text);
}

// Finds the box that stands for a column at the moment. Members count from 1 with 0 for the
// template box, so member 3 is column index 2. A column scrolled out of view has no box and gives
// null.
QCheckBox* CallFlowWindow::ColumnCheckbox(int member) const {
  if (member == 0)
    return templateBox_;
  for (size_t i = 0; i < columnBoxes_.size(); ++i)
    if (boxColumn_[i] >= 0 && boxColumn_[i] == member - 1)
      return columnBoxes_[i];
  return nullptr;
}

int CallFlowWindow::ColumnCheckboxCount() const {
  // Counts the template and the diagram's columns, not the boxes that exist: five devices give 6,
  // even if three are in view.
  return 1 + (msc_ ? static_cast<int>(msc_->Devices().size()) : 0);
}

void CallFlowWindow::SetDiagram(std::unique_ptr<MscDraw> diagram) {
  // The pane, the editor and the selected row all refer to the old diagram, so they are closed and
  // reset before it is replaced. A kept row index could point at another message or past the end.
  CloseDetails();
  CloseEditor();
  selectedMessage_ = -1;
  msc_ = std::move(diagram);
  {
    // The new diagram starts at its top left, whatever the bars showed.
    const QSignalBlocker v(vertScroll_);
    const QSignalBlocker h(horizScroll_);
    vertScroll_->setValue(0);
    horizScroll_->setValue(0);
  }
  if (msc_) {
    msc_->topOffset = 0;
    msc_->leftOffset = 0;
  }
  if (msc_)
    UpdateResize();
  PlaceCheckboxes();
  content_->update();
  Canvas1_->update();
  HeaderCanvas_->update();
  TimestampCanvas_->update();
}

// Lays a small pool of boxes over the columns in view, so a wide diagram does not need a widget
// for each column. If columns 4 to 9 are in view, six boxes are used and box 0 stands for column
// 4. Without a diagram the range 0 to -1 gives none, and the existing boxes are hidden.
void CallFlowWindow::PlaceCheckboxes() {
  int64_t first = 0;
  int64_t last = -1;
  if (msc_)
    msc_->ColumnsInView(HeaderCanvas_->width(), kCheckboxSize / 2, first, last);
  const auto inView = static_cast<size_t>(std::max<int64_t>(0, last - first + 1));
  while (columnBoxes_.size() < inView) {
    const size_t slot = columnBoxes_.size();
    auto* box = new QCheckBox(HeaderCanvas_);
    box->setObjectName("ColumnCheckbox");
    box->setFocusPolicy(Qt::NoFocus);
    box->resize(kCheckboxSize, kCheckboxSize);
    // A tick belongs to the column the box stands for, not to the box.
    connect(box, &QCheckBox::toggled, this, [this, slot](bool ticked) {
      // The column is looked up when the tick happens, because scrolling gives the same box to
      // other columns. An unused box has -1 and changes nothing.
      if (msc_ && boxColumn_[slot] >= 0)
        msc_->SetColumnTicked(static_cast<size_t>(boxColumn_[slot]), ticked);
    });
    columnBoxes_.push_back(box);
    boxColumn_.push_back(-1);
  }
  for (size_t i = 0; i < columnBoxes_.size(); ++i) {
    QCheckBox* box = columnBoxes_[i];
    if (i >= inView) {
      // Marks the box as unused for the tick handler and for ColumnCheckbox.
      boxColumn_[i] = -1;
      if (!box->isHidden())
        box->hide();
      continue;
    }
    const int64_t k = first + static_cast<int64_t>(i);
    boxColumn_[i] = k;
    // Centres the box on its column: x 200 puts the left edge of the 20-pixel box at 190. msc_ is
    // set here, since no column is in view without it.
    box->move(static_cast<int>(msc_->ColumnX(k)) - kCheckboxSize / 2, 0);
    {
      // Loading the stored tick must not run the handler as if the user had clicked.
      const QSignalBlocker quiet(box);
      box->setChecked(msc_->ColumnTicked(static_cast<size_t>(k)));
    }
    if (box->isHidden())
      box->show();
  }
}

void CallFlowWindow::UpdateResize() {
  if (!msc_)
    return;
  const CanvasSize size = msc_->GetCanvasSize();
  // A spacing of zero or less counts as 1, which avoids a division by zero.
  const int64_t lines = msc_->spaceBetweenLines > 0 ? msc_->spaceBetweenLines : 1;
  const int64_t height = Canvas1_->height();
  const int64_t width = Canvas1_->width();
  int vertical = 0;
  if (height < size.height)
    vertical = static_cast<int>((size.height + lines - height) / lines);
  int horizontal = 0;
  // Rounded up, so that the right end of the diagram can be reached.
  if (width < size.width)
    horizontal = static_cast<int>((size.width - width + MscDraw::kHorizontalStep - 1) /
                                  MscDraw::kHorizontalStep);
  // If the current value lies above the new maximum, Qt lowers it and emits valueChanged, and the
  // handler then corrects the offset and repaints.
  vertScroll_->setMaximum(vertical);
  horizScroll_->setMaximum(horizontal);
}

void CallFlowWindow::VertScroll_ValueChanged(int value) {
  Log("vertScroll Changed");
  if (msc_) {
    // The offset is zero or negative, as the diagram moves up while the bar goes down: value 25 at
    // a spacing of 20 gives -500. The cast comes before the product, so it is computed in 64 bits.
    msc_->topOffset = -static_cast<int64_t>(value) * msc_->spaceBetweenLines;
    Canvas1_->update();
    TimestampCanvas_->update();
  }
  Log("vertScroll Changed Done");
}

void CallFlowWindow::HorizScroll_ValueChanged(int value) {
  Log("horizScroll Changed");
  if (msc_) {
    msc_->leftOffset = -static_cast<int64_t>(value) * MscDraw::kHorizontalStep;
    // The boxes are widgets and do not move with the painted header, so they are placed again once
    // the offset has changed.
    PlaceCheckboxes();
    Canvas1_->update();
    HeaderCanvas_->update();
  }
  Log("horizScroll Changed Done");
}

void CallFlowWindow::Canvas1_MouseWheel(int deltaX, int deltaY) {
  // The bars hold still while the details pane is open. Otherwise setValue keeps the sums within
  // each bar's range.
  if (!MessageDetailsCanvas_->isVisible()) {
    horizScroll_->setValue(horizScroll_->value() + deltaX);
    vertScroll_->setValue(vertScroll_->value() + deltaY);
  }
  Canvas1_->update();
  TimestampCanvas_->update();
}

// Works as a toggle: with the pane open, a press anywhere on the body closes it; with it closed, a
// press on a message row opens it. While the description editor is open, a press just repaints.
void CallFlowWindow::Canvas1_MouseDown(int x, int y) {
  if (descriptionBoxShowing_ || !msc_) {
    Canvas1_->update();
    return;
  }
  // The pane's corner at the press, kept 20 pixels inside the window's bottom and right.
  QWidget* pane = MessageDetailsCanvas_;
  int top = y;
  int left = x;
  // The press is in body coordinates but the limits are those of content_, so the body's origin is
  // added. With a content height of 599, origin 70, press at 300 and a pane of 414, downBy is 599
  // - 804 = -205 and top becomes 95.
  const QPoint origin = Canvas1_->mapTo(content_, QPoint(0, 0));
  const int downBy = content_->height() - (origin.y() + top + pane->height() + 20);
  if (downBy < 0)
    top += downBy;
  const int rightBy = content_->width() - (origin.x() + left + pane->width() + 20);
  if (rightBy < 0)
    left += rightBy;
  pane->move(left, top);

  if (pane->isVisible()) {
    msc_->UnhighlightMessage(selectedMessage_);
    CloseDetails();
  } else {
    const int64_t row = msc_->RowAt(y);
    // A negative row means the press hit no message, and the pane stays closed.
    if (row >= 0) {
      selectedMessage_ = row;
      msc_->HighlightMessage(row);
      MessageDetailsText_->setPlainText(
          ToQString(msc_->Messages()[static_cast<size_t>(row)].msgDecode));
      pane->show();
      pane->raise();
      MessageDetailsText_->show();
    }
  }
  Canvas1_->update();
}

// Hides the pane but leaves the highlight and selectedMessage_ as they are; a caller that keeps
// the diagram removes the highlight itself.
void CallFlowWindow::CloseDetails() {
  MessageDetailsCanvas_->hide();
  MessageDetailsText_->hide();
}

void CallFlowWindow::DetailsCloseButton_Action() {
  Log("Details Close Button Action");
  if (msc_)
    msc_->UnhighlightMessage(selectedMessage_);
  CloseDetails();
  Canvas1_->update();
  Log("Details Close Button Action Done");
}

MyTraceWindow* CallFlowWindow::DetailsShowInTraceButton_Action() {
  // Returns null when no valid row is selected. The opener also returns null, after a message,
  // when the file cannot be opened.
  if (!msc_ || selectedMessage_ < 0 || selectedMessage_ >= static_cast<int64_t>(msc_->RowCount()))
    return nullptr;
  const MscMessage& m = msc_->Messages()[static_cast<size_t>(selectedMessage_)];
  return OpenTraceViewerAt(PathFromUtf8(m.filePath), m.fileLineNum, app_.callingEnvironment,
                           [this](const QString& text) { ShowMessage(text); });
}

// Notes which edges the pointer is near and shows the matching cursor. In a pane 637 wide, x below
// 4 is the west edge and x above 633 the east edge. It does not run while the left button is down,
// so the edges found before the press hold for the whole drag.
void CallFlowWindow::MessageDetailsCanvas_MouseMove(int x, int y) {
  QWidget* pane = MessageDetailsCanvas_;
  resizeWest_ = x < 4;
  resizeEast_ = x > pane->width() - 4;
  resizeNorth_ = y < 4;
  resizeSouth_ = y > pane->height() - 4;
  inResizeArea_ = true;
  const bool ns = resizeNorth_ || resizeSouth_;
  const bool ew = resizeEast_ || resizeWest_;
  if (ns && !ew)
    pane->setCursor(Qt::SizeVerCursor);
  else if (ew && !ns)
    pane->setCursor(Qt::SizeHorCursor);
  else if ((resizeNorth_ && resizeEast_) || (resizeSouth_ && resizeWest_))
    pane->setCursor(Qt::SizeBDiagCursor);
  else if ((resizeNorth_ && resizeWest_) || (resizeSouth_ && resizeEast_))
    pane->setCursor(Qt::SizeFDiagCursor);
  else {
    pane->setCursor(Qt::ArrowCursor);
    // Away from the edges a drag moves the pane instead of resizing it.
    inResizeArea_ = false;
  }
}

void CallFlowWindow::MessageDetailsCanvas_MouseDown(int x, int y) {
  // Two points are kept: the Last pair stays at the press, while the Curr pair follows each drag
  // event.
  msgTextLastX_ = msgTextCurrX_ = x;
  msgTextLastY_ = msgTextCurrY_ = y;
  if (!inResizeArea_)
    MessageDetailsCanvas_->setCursor(Qt::ClosedHandCursor);
}

// Pointer positions are relative to the pane, so two differences are needed. Moving the pane or
// its top or left edge shifts the origin along with the pointer, so the distance from the press is
// the new step: a press at 100 and an event at 110 move the pane by 10, which puts the pointer
// back at 100. The right and bottom edges leave the origin in place, so there the distance from
// the previous event counts: 635, 640, 645 widens the pane by 5 twice.
void CallFlowWindow::MessageDetailsCanvas_MouseDrag(int x, int y) {
  QWidget* pane = MessageDetailsCanvas_;
  QWidget* text = MessageDetailsText_;
  const int dLx = msgTextLastX_ - x;
  const int dLy = msgTextLastY_ - y;
  const int dCx = msgTextCurrX_ - x;
  const int dCy = msgTextCurrY_ - y;
  msgTextCurrX_ = x;
  msgTextCurrY_ = y;
  QRect box = pane->geometry();
  QSize textSize = text->size();
  if (inResizeArea_) {
    if (resizeNorth_) {
      // setTop moves the upper edge and keeps the lower one, so the height changes by dLy and the
      // text must change by the same amount.
      box.setTop(box.top() - dLy);
      textSize.rheight() += dLy;
    }
    if (resizeSouth_) {
      box.setHeight(box.height() - dCy);
      textSize.rheight() -= dCy;
    }
    if (resizeWest_) {
      box.setLeft(box.left() - dLx);
      textSize.rwidth() += dLx;
    }
    if (resizeEast_) {
      box.setWidth(box.width() - dCx);
      textSize.rwidth() -= dCx;
    }
  } else {
    box.translate(-dLx, -dLy);
  }
  // An edge dragged past the opposite one gives a negative size; normalized swaps the edges, and
  // the text size stops at zero.
  pane->setGeometry(box.normalized());
  text->resize(textSize.expandedTo(QSize(0, 0)));
  // Any movement repaints, whichever way the pointer went.
  if (dLx != 0 || dLy != 0 || dCx != 0 || dCy != 0) {
    Canvas1_->update();
    pane->update();
    text->update();
    horizScroll_->update();
    vertScroll_->update();
  }
}

void CallFlowWindow::MessageDetailsCanvas_MouseUp() {
  MessageDetailsCanvas_->setCursor(Qt::ArrowCursor);
  Canvas1_->update();
  horizScroll_->update();
  vertScroll_->update();
}

DeviceAliasWindow* CallFlowWindow::DeviceAliasesButton_Action() {
  DeviceAliasWindow* window = DeviceAliasWindow::DefaultInstance(app_);
  window->AddIpAddresses(app_.pickLists.msgDeviceIpList.GetList());
  window->PopulateAddressList();
  // An edit there shows at once in the header of whichever diagram is open.
  window->SetChangedHook([] {
    if (CallFlowWindow* flow = ExistingInstance())
      flow->HeaderCanvas()->repaint();
  });
  window->show();
  window->raise();
  return window;
}

// The header has two zones. A press in the top strip swaps the column with its neighbour on the
// pressed side; a press below it opens the description editor for that column.
void CallFlowWindow::HeaderCanvas_MouseDown(int x, int y) {
  if (descriptionBoxShowing_ || !msc_)
    return;
  const int64_t n = static_cast<int64_t>(msc_->Devices().size());
  const int64_t col = msc_->HeaderColumnAt(x);
  if (y < MscDraw::kHeaderTopStrip) {
    const bool right = msc_->HeaderPressOnRightSide(x);
    // Holds the left column of the pair to swap. With four columns, the right side of column 1
    // gives 1 and its left side gives 0. The outer sides of the first and last column have no
    // neighbour and leave -1.
    int64_t swapAt = -1;
    if (right && col >= 0 && col < n - 1)
      swapAt = col;
    else if (!right && col >= 1 && col <= n - 1)
      swapAt = col - 1;
    // The ticks travel with their columns.
    if (swapAt >= 0)
      msc_->SwapColumns(static_cast<size_t>(swapAt));
    PlaceCheckboxes();
    Canvas1_->update();
    HeaderCanvas_->update();
    return;
  }
  if (col < 0 || col > n - 1)
    return;
  // Blocks further presses on header and body until CloseEditor clears it.
  descriptionBoxShowing_ = true;
  // The address is kept and not the column number, so OK writes to the right device even if the
  // columns change meanwhile.
  selectedHeaderIp_ = msc_->Devices()[static_cast<size_t>(col)];
  const QString name = ToQString(selectedHeaderIp_);
  // With the header at its design position, x 110, the editor's left edge lands at the press x:
  // 110 + 300 - 110 = 300. Its height on the window stays the same.
  EditDescriptionCanvas_->move(HeaderCanvas_->x() + x - 110, EditDescriptionCanvas_->y());
  EditDescriptionLabel_->setText("Description for " + name);
  EditDescriptionTextField_->setText(
      ToQString(app_.deviceAliasList.GetDescriptionForIp(selectedHeaderIp_)));
  EditDescriptionCanvas_->show();
  EditDescriptionCanvas_->raise();
  EditDescriptionTextField_->setFocus();
}

void CallFlowWindow::CloseEditor() {
  EditDescriptionCanvas_->hide();
  descriptionBoxShowing_ = false;
}

void CallFlowWindow::EditDescriptionOk_Action() {
  // Without an open editor the address is left over from an earlier edit, or empty, and must not
  // be written.
  if (!descriptionBoxShowing_)
    return;
  app_.deviceAliasList.SetDescriptionForIp(selectedHeaderIp_,
                                           ToStdString(EditDescriptionTextField_->text()));
  CloseEditor();
  HeaderCanvas_->update();
  Canvas1_->update();
}

void CallFlowWindow::EditDescriptionCancel_Action() {
  CloseEditor();
  HeaderCanvas_->update();
  Canvas1_->update();
}

// Merges the two ticked columns. The ticks are read from the diagram and not from the boxes, so
// columns scrolled out of view count as well.
void CallFlowWindow::CombineButton_Action() {
  if (!msc_)
    return;
  const int n = static_cast<int>(msc_->Devices().size());
  int count = 0;
  int first = 0;
  int second = 0;
  // Members count from 1, as CombineColumns is given them here: ticks on column indexes 1 and 4
  // give first 2 and second 5. Further ticks raise the count but are not remembered.
  for (int member = 1; member <= n; ++member) {
    if (!msc_->ColumnTicked(static_cast<size_t>(member - 1)))
      continue;
    ++count;
    if (count == 1)
      first = member;
    else if (count == 2)
      second = member;
  }
  if (count == 1) {
    ShowMessage("You have selected 1 column. Please select exactly 2 columns to combine.");
    return;
  }
  // Covers no ticks as well as three or more.
  if (count != 2) {
    ShowMessage("You have selected " + QString::number(count) +
                " columns. Please select exactly 2 columns to combine.");
    return;
  }
  // One column fewer, none ticked.
  if (!msc_->CombineColumns(first, second))
    return;
  // The diagram's size may have changed, so the ranges come first: a lowered maximum can move the
  // offset from which the boxes are then placed.
  UpdateResize();
  PlaceCheckboxes();
  Canvas1_->update();
  HeaderCanvas_->update();
}

} // namespace sorvane
