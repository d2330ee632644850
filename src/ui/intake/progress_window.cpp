/*
 * Shows how a load is getting on in one shared, application-modal window. DefaultInstance creates
 * it when needed, the setters fill its lines and bar, and Refresh paints them at once. The user
 * cannot dismiss it: close events and reject are ignored until Close sets closing_. Close also
 * gives up the shared pointer, so the next load gets a new window.
 */
#include "ui/intake/progress_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

#include "ui/shared/qt_text.h"

namespace sorvane {

// A QPointer turns null by itself when the window is destroyed, so DefaultInstance cannot hand out
// a deleted one.
QPointer<ProgressWindow> ProgressWindow::instance_;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int width) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setGeometry(left, top, width, 20);
  QFont font = label->font();
  font.setPointSize(12);
  label->setFont(font);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

} // namespace

ProgressWindow* ProgressWindow::DefaultInstance() {
  if (!instance_)
    instance_ = new ProgressWindow();
  return instance_;
}

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint) {
  // Closing deletes the window, so a pointer to it must not be used after Close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Processing Files"));
  setFixedSize(460, 149);
  setWindowModality(Qt::ApplicationModal);
  textLine1 = MakeLabel(this, "Label:", 24, 45, 416);
  textLine2 = MakeLabel(this, "Label:", 24, 77, 416);
  progressBar1 = new QProgressBar(this);
  progressBar1->setGeometry(91, 15, 348, 19);
  progressBar1->setRange(0, 100);
  progressBar1->setValue(100);
  progressBar1->setTextVisible(false);
  timeRemainingText = MakeLabel(this, "Label:", 24, 109, 416);
  textLine11 = MakeLabel(this, "Progress:", 24, 15, 61);
  // "Progress:" as wide and high as its font draws it; the bar starts
  // after it and keeps its right edge.
  const QFontMetrics metrics(textLine11->font());
  // With a text 70 pixels wide, width is 72 and the bar starts at 24 + 72 + 6 = 102, leaving it
  // 439 - 102 = 337. A text of 59 or less keeps the layout's 61, 91 and 348.
  const int width = std::max(61, metrics.horizontalAdvance(textLine11->text()) + 2);
  const int height = std::max(20, metrics.height());
  textLine11->setGeometry(24, 15, width, height);
  const int barLeft = std::max(91, 24 + width + 6);
  progressBar1->setGeometry(barLeft, 15, 91 + 348 - barLeft, 19);
  for (QLabel* line : {textLine1, textLine2, timeRemainingText})
    line->resize(line->width(), std::max(20, QFontMetrics(line->font()).height()));
}

void ProgressWindow::SetTextLine1(std::string_view text) {
  textLine1->setText(ToQString(text));
}
void ProgressWindow::SetTextLine2(std::string_view text) {
  textLine2->setText(ToQString(text));
}

void ProgressWindow::SetProgressMaximum(int64_t maximum) {
  // A bar of 0 files shows empty rather than busy.
  progressBar1->setMaximum(static_cast<int>(std::max<int64_t>(maximum, 1)));
}

void ProgressWindow::SetProgressValue(int64_t value) {
  // The value is held to the current maximum, so the maximum must be set first: with a maximum of
  // 10, a value of 12 shows as 10.
  progressBar1->setValue(static_cast<int>(std::clamp<int64_t>(value, 0, progressBar1->maximum())));
}

void ProgressWindow::SetTimeRemainingText(std::string_view text) {
  timeRemainingText->setText(ToQString(text));
}

void ProgressWindow::Show() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // rect() starts at (0, 0), so its centre is half the window's size; subtracting it puts the
    // window's middle on the screen's.
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
}

void ProgressWindow::Refresh() {
  // repaint draws immediately, where update would wait for the event loop, which a load on the GUI
  // thread holds up.
  repaint();
}

void ProgressWindow::Close() {
  // This must come before close(), or closeEvent would refuse it.
  closing_ = true;
  if (instance_ == this)
    instance_ = nullptr;
  close();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // Only the load closes the window.
  if (!closing_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void ProgressWindow::reject() {
  // Escape arrives here without a close event, so it needs its own check.
  if (closing_)
    QDialog::reject();
}

} // namespace sorvane
