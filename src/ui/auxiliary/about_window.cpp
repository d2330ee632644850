/*
 * Builds a modal box of fixed size with a clickable label above the read-only licence text and an
 * OK button. The constructor places the controls, sets the default link opener and calls
 * Event_Open, which writes the label's text. Mouse events of the label pass through eventFilter,
 * since a plain QLabel has no clicked signal.
 */
#include "ui/auxiliary/about_window.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/app.h"
#include "app/product_info.h"
#include "ui/shared/qt_text.h"

namespace sorvane {

namespace {} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Sorvane");
  setFixedSize(600, 492);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);

  label_ = new QLabel("About Sorvane", this);
  label_->setObjectName("AboutLabel");
  label_->setGeometry(20, 14, 560, 69);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setTextInteractionFlags(Qt::NoTextInteraction);
  label_->setCursor(Qt::PointingHandCursor);
  label_->installEventFilter(this);

  text_ = new QPlainTextEdit(this);
  text_->setObjectName("TextArea1");
  text_->setGeometry(20, 94, 560, 345);
  text_->setReadOnly(true);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Line ends are reduced to a single newline before the text is shown.
  text_->setPlainText(ToQString(kLicenceText).replace("\r\n", "\n"));

  okButton_ = new QPushButton("OK", this);
  okButton_->setObjectName("PushButton1");
  okButton_->setGeometry(486, 452, 94, 20);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  setTabOrder(label_, text_);
  setTabOrder(text_, okButton_);
  openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  Event_Open();
}

// Each arg call fills the lowest-numbered marker left, so the order of the calls is the order
// major, minor, bug, build.
QString AboutWindow::AboutText() {
  QString text = QString("Sorvane Version %1.%2(%3) build %4")
                     .arg(App::MajorVersion)
                     .arg(App::MinorVersion)
                     .arg(App::BugVersion)
                     .arg(App::NonReleaseVersion);
  text += '\n';
  text += ToQString(kAuthorLine);
  text += "\n\n";
  text += ToQString(kProductWebsite);
  return text;
}

void AboutWindow::Event_Open() {
  label_->setText(AboutText());
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_) {
    // The press is claimed so that the release comes back to the label,
    // wherever the pointer is by then.
    if (event->type() == QEvent::MouseButtonPress)
      return true;
    // The button is not looked at, so a release of the right one opens the site as well.
    if (event->type() == QEvent::MouseButtonRelease) {
      openUrl_(QUrl(ToQString(kProductWebsite)));
      return true;
    }
  }
  // Other events, the label's included, take the dialog's normal course.
  return QDialog::eventFilter(watched, event);
}

} // namespace sorvane
