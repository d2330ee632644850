/*
 * Ties one main window together: the constructor builds the menu bar and the missing controls,
 * binds commands and signals, and then lays everything out. From there an event filter drives it,
 * turning content resizes into a new layout, a window close into the program's end, and drops on
 * the list into loads. Loading and the message lists are reached through the hooks, each of which
 * may be unset. Horizontal places come from the layout table, the vertical ones of list, canvas
 * and pane from the splitter.
 */
#include "ui/main/main_window_frame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "app/app.h"
#include "core/intake_log.h"
#include "core/message_list.h"
#include "core/time_model.h"
#include "input/folder_walk.h"
#include "ui/main/main_window_dialogs.h"
#include "ui/main/main_window_layout.h"
#include "ui/main/message_list_exporter.h"
#include "ui/main/splitter_canvas.h"
#include "ui/shared/application_router.h"
#include "ui/shared/qt_path.h"
#include "ui/shared/qt_text.h"
#include "ui/shared/sorvane_menu_bar.h"
#include "views/shared/command_router.h"

namespace sorvane {

namespace {} // namespace

MainWindowFrame::MainWindowFrame(QMainWindow* window, QWidget* content, App& app, Hooks hooks)
    : QObject(window), window_(window), content_(content), app_(app), hooks_(std::move(hooks)) {
  // The menu bar first, then the frame, then the controls.
  menuBar_ = SorvaneMenuBar::Install(MenuBarKind::kMenuBar1, window_);
  window_->setWindowTitle("Sorvane");
  // The content area opens at its smallest size; the menu bar comes on top.
  content_->setMinimumSize(MainWindowLayout::kDesignWidth, MainWindowLayout::kDesignHeight);
  window_->setMaximumSize(32000, 32000);

  // Comes before the lookups below, since the canvas, the timer, the search box and the export
  // buttons may exist only after it.
  MainWindowLayout::CreateMissing(content_);
  list_ = content_->findChild<QAbstractItemView*>("ListBox1");
  canvas_ = content_->findChild<SplitterCanvas*>("Canvas1");
  // Make starts the timer as it creates it, so it is stopped here before its 500 ms run out.
  if (auto* timer = content_->findChild<QTimer*>("SearchKeyTimer"))
    timer->stop();
  MainWindowLayout::SetTabOrder(content_);

  menuBar_->WatchSearchBox(Control("SearchBox"));
  // FileAppendOpen needs both a message in the unfiltered list and the router's consent; for other
  // names the rule gives no answer of its own.
  menuBar_->SetEnablingRule([this](std::string_view name) -> std::optional<bool> {
    if (name == "FileAppendOpen") {
      const auto list = hooks_.unfilteredMessages ? hooks_.unfilteredMessages() : nullptr;
      return list && list->GetNumMessages() > 0 &&
             ApplicationRouter().IsEnabled(window_, "FileAppendOpen");
    }
    return std::nullopt;
  });
  CommandRouter& router = ApplicationRouter();
  router.Bind(window_, "FileClose", [this] { return _FileClose_Action(); });

  if (canvas_) {
    connect(canvas_, &SplitterCanvas::Pressed, this,
            [this](int y) { splitter_.Canvas1_MouseDown(y); });
    connect(canvas_, &SplitterCanvas::Dragged, this, [this](int y) {
      splitter_.Canvas1_MouseDrag(y, content_->height());
      ApplySplitter();
    });
  }
  if (list_) {
    list_->setAcceptDrops(true);
    list_->viewport()->setAcceptDrops(true);
    listViewport_ = list_->viewport();
    listViewport_->installEventFilter(this);
  }
  // The exporter keeps a reference to the model the list has at this point, so the list must get
  // its model before the frame is built.
  exporter_ = std::make_unique<MessageListExporter>(
      *list_->model(), [this] { return hooks_.shownMessages ? hooks_.shownMessages() : nullptr; },
      Dialogs(), window_);
  if (auto* button = qobject_cast<QPushButton*>(Control("ExportListButton")))
    connect(button, &QPushButton::clicked, this, [this] { ExportListButton_Action(); });
  if (auto* button = qobject_cast<QPushButton*>(Control("ExportDetailsButton")))
    connect(button, &QPushButton::clicked, this, [this] { ExportDetailsButton_Action(); });

  content_->installEventFilter(this);
  window_->installEventFilter(this);
  // Set before the first Relayout, which then compares 687 with 687 and reports a plain resize,
  // not a height change. The explicit call is needed because a hidden widget gets its resize event
  // only when shown.
  laidOutHeight_ = MainWindowLayout::kDesignHeight;
  content_->resize(MainWindowLayout::kDesignWidth, MainWindowLayout::kDesignHeight);
  Relayout();
  menuBar_->RefreshEnabled();
}

MainWindowFrame::~MainWindowFrame() {
  // The rule reads this frame: gone before the unbinding refreshes the bar.
  if (menuBar_) {
    menuBar_->SetEnablingRule({});
    menuBar_->WatchSearchBox(nullptr);
  }
  ApplicationRouter().UnbindAll(window_);
}

// The exporter holds a reference to its dialogs, so it is built anew to use the changed ones. The
// given object is not owned and must stay alive while it is set.
void MainWindowFrame::SetDialogs(MainWindowDialogs* dialogs) {
  dialogs_ = dialogs;
  if (exporter_ && list_)
    exporter_ = std::make_unique<MessageListExporter>(
        *list_->model(), [this] { return hooks_.shownMessages ? hooks_.shownMessages() : nullptr; },
        Dialogs(), window_);
}

MainWindowDialogs& MainWindowFrame::Dialogs() {
  if (dialogs_)
    return *dialogs_;
  if (!ownDialogs_)
    ownDialogs_ = std::make_unique<QtMainWindowDialogs>();
  return *ownDialogs_;
}

QWidget* MainWindowFrame::Control(const char* name) const {
  return content_->findChild<QWidget*>(name);
}

// Place runs first because ApplySplitter keeps the x and width it set. For a height going from 687
// to 787 the splitter is told both values and 787 is remembered; a second call at 787 takes the
// other branch.
void MainWindowFrame::Relayout() {
  const int height = content_->height();
  if (height != laidOutHeight_) {
    splitter_.WindowHeightChanged(laidOutHeight_, height);
    laidOutHeight_ = height;
  } else {
    splitter_.Event_Resized(height);
  }
  MainWindowLayout::Place(content_, content_->width(), height);
  ApplySplitter();
}

void MainWindowFrame::ApplySplitter() {
  const SplitterLayout::Geometry& g = splitter_.GetGeometry();
  if (QWidget* list = Control("ListBox1"))
    list->setGeometry(list->x(), SplitterLayout::kListTop, list->width(), g.listHeight);
  if (canvas_)
    canvas_->setGeometry(canvas_->x(), g.canvasTop, canvas_->width(),
                         SplitterLayout::kSplitterHeight);
  if (QWidget* pane = Control("EditField1"))
    pane->setGeometry(pane->x(), g.paneTop, pane->width(), g.paneHeight);
}

// Only handled drags and drops return true and stop here; resizes and closes go on to their own
// handlers.
bool MainWindowFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::Resize) {
    Relayout();
  } else if (watched == window_ && event->type() == QEvent::Close) {
    // Closing the main window ends the program, whatever else is open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  } else if (listViewport_ && watched == listViewport_) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Enter and move events derive from QDropEvent, so one cast serves both; returning true
      // keeps the list's own drag handling from refusing them.
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls()) {
        drag->acceptProposedAction();
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      std::vector<std::filesystem::path> dropped;
      for (const QUrl& url : drop->mimeData()->urls()) {
        if (url.isLocalFile())
          dropped.push_back(PathFromQString(url.toLocalFile()));
        QCoreApplication::processEvents();
      }
      drop->acceptProposedAction();
      ListBox1_DropObject(dropped);
      return true;
    }
    default:
      break;
    }
  }
  return QObject::eventFilter(watched, event);
}

namespace {

// The lambdas hold the App by reference, so it must outlive the hooks.
TraceLoadRequests::Hooks RequestHooks(App& app) {
  TraceLoadRequests::Hooks hooks;
  hooks.walkFolder = [&app](const std::filesystem::path& folder) {
    return GenerateFileListRecurse(folder, "All Files", true, 0, &app.debugLog);
  };
  hooks.yield = [] { QCoreApplication::processEvents(); };
  hooks.log = [&app](std::string_view line) { app.LogDebug(line); };
  hooks.now = NowText;
  return hooks;
}

} // namespace

void MainWindowFrame::ProcessCliArgs() {
  const TraceLoadRequests::Plan plan =
      TraceLoadRequests::ProcessCliArgs(app_.cliArgs, RequestHooks(app_));
  if (plan.load && hooks_.load)
    hooks_.load(plan.files, plan.clearFirst);
  // Missing paths are reported even when nothing is loaded, and after the load call, so the modal
  // message does not hold it up.
  if (!plan.missing.empty())
    Dialogs().ShowMessage(window_, ToQString(TraceLoadRequests::MissingPathsText(plan.missing)));
}

void MainWindowFrame::ListBox1_DropObject(const std::vector<std::filesystem::path>& dropped) {
  // No list and an empty list both count as nothing loaded. The question goes along as a callback,
  // so PlanDrop decides whether the user is asked at all.
  const auto loaded = hooks_.allMessages ? hooks_.allMessages() : nullptr;
  const bool anythingLoaded = loaded && loaded->GetNumMessages() > 0;
  const TraceLoadRequests::Plan plan = TraceLoadRequests::PlanDrop(
      dropped, anythingLoaded, [this] { return Dialogs().AskDropChoice(window_); },
      RequestHooks(app_));
  if (plan.load && hooks_.load)
    hooks_.load(plan.files, plan.clearFirst);
  // The question box and the progress window leave no window active.
  if (window_->isVisible())
    window_->activateWindow();
}

// Closing sends the window a close event, which eventFilter turns into the end of the program.
bool MainWindowFrame::_FileClose_Action() {
  window_->close();
  return true;
}

void MainWindowFrame::Event_EnableMenuItems() {
  menuBar_->RefreshEnabled();
}

void MainWindowFrame::ExportListButton_Action() {
  exporter_->ExportListButton_Action();
}

void MainWindowFrame::ExportDetailsButton_Action() {
  exporter_->ExportDetailsButton_Action();
}

} // namespace sorvane
