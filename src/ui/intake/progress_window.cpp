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
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Processing Files"));
  setFixedSize(460, 149);
  setWindowModality(Qt::ApplicationModal);
  TextLine1 = MakeLabel(this, "Label:", 24, 45, 416);
  TextLine2 = MakeLabel(this, "Label:", 24, 77, 416);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(91, 15, 348, 19);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(100);
  ProgressBar1->setTextVisible(false);
  TimeRemainingText = MakeLabel(this, "Label:", 24, 109, 416);
  TextLine11 = MakeLabel(this, "Progress:", 24, 15, 61);
  // "Progress:" as wide and high as its font draws it; the bar starts
  // after it and keeps its right edge.
  const QFontMetrics metrics(TextLine11->font());
  const int width = std::max(61, metrics.horizontalAdvance(TextLine11->text()) + 2);
  const int height = std::max(20, metrics.height());
  TextLine11->setGeometry(24, 15, width, height);
  const int barLeft = std::max(91, 24 + width + 6);
  ProgressBar1->setGeometry(barLeft, 15, 91 + 348 - barLeft, 19);
  for (QLabel* line : {TextLine1, TextLine2, TimeRemainingText})
    line->resize(line->width(), std::max(20, QFontMetrics(line->font()).height()));
}

void ProgressWindow::SetTextLine1(std::string_view text) {
  TextLine1->setText(ToQString(text));
}
void ProgressWindow::SetTextLine2(std::string_view text) {
  TextLine2->setText(ToQString(text));
}

void ProgressWindow::SetProgressMaximum(int64_t maximum) {
  // A bar of 0 files shows empty rather than busy.
  ProgressBar1->setMaximum(static_cast<int>(std::max<int64_t>(maximum, 1)));
}

void ProgressWindow::SetProgressValue(int64_t value) {
  ProgressBar1->setValue(static_cast<int>(std::clamp<int64_t>(value, 0, ProgressBar1->maximum())));
}

void ProgressWindow::SetTimeRemainingText(std::string_view text) {
  TimeRemainingText->setText(ToQString(text));
}

void ProgressWindow::Show() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
}

void ProgressWindow::Refresh() {
  repaint();
}

void ProgressWindow::Close() {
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
  if (closing_)
    QDialog::reject();
}

} // namespace sorvane
