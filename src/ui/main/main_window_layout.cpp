/*
 * Holds one constexpr table of the window's controls and runs three passes over it: CreateMissing
 * makes what the content lacks, Place sets the geometry for a given size, and SetTabOrder links
 * the focus chain. Object names connect the table to the live widgets, and the two later passes
 * skip a name they do not find. CreateMissing must therefore run before them, or the controls made
 * here are passed over. No state is kept between calls; the widgets themselves hold it.
 */
#include "ui/main/main_window_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

#include "ui/main/splitter_canvas.h"
#include "ui/shared/qt_text.h"

namespace sorvane {

namespace {

using K = MainWindowLayout::Kind;
using S = MainWindowLayout::Start;
constexpr unsigned L = AnchorLayout::kLeft, T = AnchorLayout::kTop, R = AnchorLayout::kRight,
                   B = AnchorLayout::kBottom;

// Fields run in the order of Control, the rectangle as left, top, width, height. Names must stay
// unique, as Find and CreateMissing use them as keys, and the frame looks widgets up by them. The
// stacked three meet without gaps at the design size: the list ends at 42 + 302 = 344, where the
// canvas starts, and the canvas ends at 344 + 7 = 351, where the pane starts. kVisible is zero, so
// it adds no flag.
constexpr auto kControls = std::to_array<MainWindowLayout::Control>({
    {"ListBox1", K::kListBox, "", {20, 42, 960, 302}, L | T | R, 0, S::kVisible, ""},
    {"DragDropRect", K::kRoundRect, "", {216, 129, 569, 127}, L | T | R, 0, S::kVisible, ""},
    {"DragDropLabel",
     K::kLabel,
     "Drag and Drop a File or Folder",
     {236, 141, 529, 45},
     L | T | R,
     0,
     S::kVisible,
     ""},
    {"DragDropLabel2",
     K::kLabel,
     "or Paste text from the Clipboard to begin",
     {236, 191, 529, 45},
     L | T | R,
     1,
     S::kVisible,
     ""},
    {"EditField1", K::kTextArea, "", {20, 351, 960, 245}, L | R | B, 1, S::kVisible, ""},
    {"SearchBox", K::kTextField, "", {734, 9, 174, 21}, T | R, 2, S::kVisible, ""},
    {"SearchText", K::kLabel, "Search", {683, 10, 48, 20}, T | R, 3, S::kVisible, ""},
    {"SearchKeyTimer", K::kTimer, "", {0, 0, 0, 0}, 0, -1, S::kVisible, ""},
    {"ClearSearch", K::kPushButton, "Clear", {920, 9, 60, 20}, T | R, 5, S::kVisible, ""},
    {"CallListPopup",
     K::kPopupMenu,
     "",
     {1040, 547, 155, 22},
     L | T | R,
     7,
     S::kHidden | S::kDisabled,
     ""},
    {"KeepalivesCheckbox",
     K::kCheckbox,
     "Exclude SCCP and MGCP Keepalives",
     {472, 604, 319, 20},
     L | B,
     8,
     S::kTicked,
     "Excludes any SCCP or MGCP Keepalive messages from the message list."},
    {"messagesProcessedText",
     K::kLabel,
     "Msgs Processed: 0",
     {19, 629, 196, 20},
     L | B,
     9,
     S::kVisible,
     ""},
    {"linesProcessedText",
     K::kLabel,
     "Lines Processed: 0",
     {19, 604, 195, 20},
     L | B,
     10,
     S::kVisible,
     ""},
    {"messagesDisplayedText",
     K::kLabel,
     "Msgs Displayed: 0",
     {19, 654, 196, 20},
     L | B,
     11,
     S::kVisible,
     ""},
    {"SkinnyMsgsCheckbox", K::kCheckbox, "SCCP", {233, 604, 122, 20}, L | B, 12, S::kDisabled, ""},
    {"Q931MsgsCheckbox",
     K::kCheckbox,
     "Q.931 / H.225",
     {233, 654, 156, 20},
     L | B,
     13,
     S::kDisabled,
     ""},
    {"MGCPBHCheckbox", K::kCheckbox, "MGCP BH", {359, 654, 87, 20}, L | B, 14, S::kDisabled, ""},
    {"MGCPCheckbox", K::kCheckbox, "MGCP", {359, 629, 87, 20}, L | B, 15, S::kDisabled, ""},
    {"Separator1", K::kSeparator, "", {213, 609, 14, 63}, L | B, 17, S::kVisible, ""},
    {"Separator2", K::kSeparator, "", {447, 610, 14, 63}, L | B, 18, S::kVisible, ""},
    {"H245MsgsCheckbox", K::kCheckbox, "H.245", {359, 604, 76, 20}, L | B, 20, S::kDisabled, ""},
    {"SIPMsgsCheckbox", K::kCheckbox, "SIP", {233, 629, 122, 20}, L | B, 21, S::kDisabled, ""},
    {"FiltersEnabledCheckbox",
     K::kCheckbox,
     "Filters Enabled",
     {18, 9, 121, 20},
     L | T,
     22,
     S::kTicked,
     ""},
    {"NewFilterButton", K::kPushButton, "New Filter", {142, 9, 89, 20}, L | T, 23, S::kVisible, ""},
    {"ActiveFilterCounter",
     K::kLabel,
     "0 Filters Configured",
     {443, 9, 130, 20},
     L | T,
     24,
     S::kVisible,
     ""},
    {"GenerateGraphButton",
     K::kPushButton,
     "Generate Diagram",
     {816, 603, 155, 20},
     R | B,
     25,
     S::kDisabled,
     "Click to generate a message sequence diagram of the messages in the filtered messages "
     "list."},
    {"ExcludeSipRegisterCheckbox",
     K::kCheckbox,
     "Exclude SIP REGISTER",
     {472, 629, 153, 20},
     L | B,
     26,
     S::kTicked,
     "Excludes SIP REGISTER messages from the message window. SIP REGISTER is used as a "
     "Keepalive mechanism for IP Phones. "},
    {"OpenFiltersButton",
     K::kPushButton,
     "Filters...",
     {242, 9, 81, 20},
     L | T,
     27,
     S::kVisible,
     ""},
    {"OpenCallListButton",
     K::kPushButton,
     "Call List...",
     {592, 9, 87, 20},
     L | T,
     28,
     S::kVisible,
     ""},
    {"ExcludeSipOptionsCheckbox",
     K::kCheckbox,
     "Exclude SIP OPTIONS",
     {640, 629, 153, 20},
     L | B,
     30,
     S::kTicked,
     "Excludes SIP OPTIONS messages from the messages window. SIP OPTIONS are used as a "
     "Keepalive mechanism for SIP Trunks."},
    {"ClearFiltersButton",
     K::kPushButton,
     "Clear Filters",
     {335, 9, 97, 20},
     L | T,
     31,
     S::kVisible,
     ""},
    {"ExportListButton",
     K::kPushButton,
     "Export List",
     {816, 628, 155, 20},
     R | B,
     32,
     S::kDisabled,
     "Exports the filtered messages list to a text file (summary data as shown in the messages "
     "list)"},
    {"ExportDetailsButton",
     K::kPushButton,
     "Export Details",
     {816, 653, 155, 20},
     R | B,
     33,
     S::kDisabled,
     "Exports message data details for each message listed in the filtered messages list to a "
     "text file."},
    {"Separator3", K::kSeparator, "", {795, 610, 14, 63}, L | B, 34, S::kVisible, ""},
    {"ExcludeSipSubNotifyCheckbox",
     K::kCheckbox,
     "Exclude SIP SUBSCRIBE / NOTIFY / PUBLISH",
     {472, 654, 310, 20},
     L | B,
     35,
     S::kVisible,
     "Excludes SIP SUBSCRIBE, NOTIFY, and PUBLISH messages from the message list. These "
     "messages are used for presence, but can also be used for KPML DTMF relay."},
    {"Canvas1", K::kCanvas, "", {20, 344, 960, 7}, L | R | B, 29, S::kVisible, ""},
});

// Children of the list (the drag-and-drop hint) are placed by the list side.
constexpr std::array<std::string_view, 3> kInsideList = {"DragDropRect", "DragDropLabel",
                                                         "DragDropLabel2"};
// Their vertical place comes from the splitter.
constexpr std::array<std::string_view, 3> kStacked = {"ListBox1", "Canvas1", "EditField1"};

template <size_t N> bool Among(const std::array<std::string_view, N>& names, std::string_view n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

// Returns an object parented to the content, which owns it from then on, or null for the kinds the
// list side supplies. The caption reaches only labels, push buttons and checkboxes; name and
// starting state are set by CreateMissing.
QObject* Make(const MainWindowLayout::Control& c, QWidget* content) {
  const QString caption = ToQString(c.caption);
  switch (c.kind) {
  case K::kLabel: {
    auto* label = new QLabel(caption, content);
    // Right-aligned so that the word sits next to the search box: at the design size the label
    // spans 683 to 731 and the box begins at 734.
    if (c.name == "SearchText")
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
  }
  case K::kTextField:
    return new QLineEdit(content);
  case K::kTimer: {
    auto* timer = new QTimer(content);
    timer->setSingleShot(true);
    timer->setInterval(500);
    timer->start(); // the window's constructor stops it
    return timer;
  }
  case K::kPushButton:
    return new QPushButton(caption, content);
  case K::kPopupMenu: {
    auto* popup = new QComboBox(content);
    popup->addItems(
        {"All Calls", "Calls with Abnormal Disconnect", "Calls with Any Abnormal Cause"});
    popup->setCurrentIndex(0);
    return popup;
  }
  case K::kCheckbox:
    return new QCheckBox(caption, content);
  case K::kSeparator: {
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
  }
  case K::kCanvas:
    return new SplitterCanvas(content);
  case K::kListBox:
  case K::kRoundRect:
  case K::kTextArea:
    return nullptr; // the list side makes these
  }
  // Reached only for a value outside the enumerators. Without a default case, a compiler can warn
  // when a new Kind has no branch.
  return nullptr;
}

} // namespace

// The table has static storage, so this span, and the pointer Find returns, stay valid for the
// whole run.
std::span<const MainWindowLayout::Control> MainWindowLayout::Controls() {
  return kControls;
}

const MainWindowLayout::Control* MainWindowLayout::Find(std::string_view name) {
  for (const Control& c : kControls)
    if (c.name == name)
      return &c;
  return nullptr;
}

bool MainWindowLayout::IsBuilt(std::string_view name) {
  const Control* c = Find(name);
  return c && !(c->start & kNotBuilt);
}

void MainWindowLayout::CreateMissing(QWidget* content) {
  for (const Control& c : kControls) {
    const QString name = ToQString(c.name);
    // Asks for a QObject and not a QWidget because the timer is no widget, and searches the whole
    // subtree, so hint controls inside the list are found too. A second call therefore creates
    // nothing twice.
    if (content->findChild<QObject*>(name))
      continue;
    QObject* made = Make(c, content);
    if (!made)
      continue;
    made->setObjectName(name);
    auto* widget = qobject_cast<QWidget*>(made);
    // The timer stops here: tooltips, ticks and visibility exist only for widgets.
    if (!widget)
      continue;
    // kNotBuilt takes precedence over the row's own tooltip, and further down it disables the
    // control even without kDisabled.
    if (c.start & kNotBuilt)
      widget->setToolTip(ToQString(kNotAvailableTip));
    else if (!c.tooltip.empty())
      widget->setToolTip(ToQString(c.tooltip));
    if (auto* box = qobject_cast<QCheckBox*>(widget))
      box->setChecked(c.start & kTicked);
    // CallListPopup, with kHidden | kDisabled = 3, ends up both disabled and invisible, while a
    // start of 0 gives an enabled, visible control.
    widget->setEnabled(!(c.start & (kDisabled | kNotBuilt)));
    widget->setVisible(!(c.start & kHidden));
  }
}

// Each rectangle is computed from the design rectangle, not from the widget's current one, so
// errors do not build up over many resizes.
void MainWindowLayout::Place(QWidget* content, int width, int height) {
  for (const Control& c : kControls) {
    if (c.kind == Kind::kTimer || Among(kInsideList, c.name))
      continue;
    auto* widget = content->findChild<QWidget*>(ToQString(c.name));
    if (!widget)
      continue;
    const AnchorLayout::Rect r =
        AnchorLayout::Place(c.rect, c.anchors, kDesignWidth, kDesignHeight, width, height);
    // The current y and height are kept, so the top and bottom anchors of these three have no
    // effect in this pass; the frame's ApplySplitter sets both values afterwards.
    if (Among(kStacked, c.name))
      widget->setGeometry(r.left, widget->y(), r.width, widget->height());
    else
      widget->setGeometry(r.left, r.top, r.width, r.height);
  }
}

// Links the controls pairwise by ascending tab value, whatever their table order; gaps in the
// numbers do no harm. Canvas1 stands last in the table but sorts by its 29, between the rows with
// 28 and 30.
void MainWindowLayout::SetTabOrder(QWidget* content) {
  std::vector<const Control*> order;
  for (const Control& c : kControls)
    if (c.tab >= 0 && !Among(kInsideList, c.name))
      order.push_back(&c);
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return a->tab < b->tab; });
  QWidget* previous = nullptr;
  for (const Control* c : order) {
    auto* widget = content->findChild<QWidget*>(ToQString(c->name));
    // A widget that takes no focus is stepped over without becoming the previous one. SearchBox
    // (2) is thus linked straight to ClearSearch (5), since the label SearchText (3) takes no
    // focus.
    if (!widget || widget->focusPolicy() == Qt::NoFocus)
      continue;
    if (previous)
      QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

} // namespace sorvane
