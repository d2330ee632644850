/*
 * Presents an offered update and carries it from the question to the started installer. Init
 * copies the offer, fills the labels and starts the notes fetch; a press on Install swaps the
 * buttons for a progress bar and starts the download, whose outcome arrives in DownloadFinished.
 * Both transfers run in the engine and are known here by an id, where zero means none is running.
 * The window deletes itself on close, so the engine's callbacks hold a guarded pointer and
 * StopTransfers cancels what is still open.
 */
#include "ui/app/update_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/shared/qt_text.h"

namespace sorvane {

namespace {

// The text with the first occurrence of `placeholder` replaced.
QString ReplaceFirst(QString text, const QString& placeholder, const QString& value) {
  // indexOf gives -1 when the placeholder is missing, and the text then comes back unchanged.
  const qsizetype at = text.indexOf(placeholder);
  if (at >= 0)
    text.replace(at, placeholder.size(), value);
  return text;
}

// The app name and the versions of the offer end up in such labels. The fixed format keeps QLabel
// from detecting markup in them and rendering it.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

// A file: or mailto: link fails this test, and a click on it in the notes then does nothing.
bool IsWebLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "https" || scheme == "http");
}

} // namespace

// QTextBrowser asks here for images, style sheets and linked documents. The empty variant means
// nothing was found, so a page is drawn from its own text alone.
QVariant ReleaseNotesView::loadResource(int, const QUrl&) {
  return {};
}

UpdateWindow::UpdateWindow(UpdaterEngine& engine, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(engine) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kUpdateWindowTitle);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  setMinimumSize(64, 64);
  resize(600, 400);

  info1_ = PlainLabel(kNewUpdateAvailable, this);
  QFont bold = info1_->font();
  bold.setBold(true);
  info1_->setFont(bold);
  info2_ = PlainLabel(kXIsAvailable, this);
  info2_->setWordWrap(true);
  notesLabel_ = PlainLabel(kReleaseNotesLabel, this);

  web_ = new ReleaseNotesView(this);
  // With both settings off, a click does not replace the notes with the link's target; it just
  // emits anchorClicked, and the handler below decides.
  web_->setOpenLinks(false);
  web_->setOpenExternalLinks(false);
  connect(web_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (IsWebLink(url) && openUrl_)
      openUrl_(url);
  });

  skipButton_ = new QPushButton(kSkipThisVersion, this);
  laterButton_ = new QPushButton(kRemindMeLater, this);
  // Install is the default button and Later (Cancel while downloading) the
  // cancel button: keyPressEvent gives them Return and Escape.
  installButton_ = new QPushButton(kInstallUpdate, this);
  installButton_->setDefault(true);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->hide();
  cancelButton_ = new QPushButton(kCancel, this);
  cancelButton_->hide();
  // As in a dialog, Return presses a focused button rather than the default one.
  for (QPushButton* button : {skipButton_, laterButton_, cancelButton_})
    button->setAutoDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bar_, 1);
  buttons->addStretch();
  buttons->addWidget(skipButton_);
  buttons->addWidget(laterButton_);
  buttons->addWidget(installButton_);
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 14, 20, 12);
  layout->addWidget(info1_);
  layout->addWidget(info2_);
  layout->addWidget(notesLabel_);
  layout->addWidget(web_, 1);
  layout->addLayout(buttons);
  // Tab goes from the notes to Install, Later and Skip, the reverse of the buttons' order on
  // screen.
  setTabOrder(web_, installButton_);
  setTabOrder(installButton_, laterButton_);
  setTabOrder(laterButton_, skipButton_);
  setTabOrder(skipButton_, cancelButton_);

  enableCancelTimer_.setSingleShot(true);
  enableCancelTimer_.setInterval(2000);
  connect(&enableCancelTimer_, &QTimer::timeout, this, [this] { cancelButton_->setEnabled(true); });
  connect(installButton_, &QPushButton::clicked, this, &UpdateWindow::InstallButton_Action);
  connect(laterButton_, &QPushButton::clicked, this, &UpdateWindow::LaterButton_Action);
  connect(skipButton_, &QPushButton::clicked, this, &UpdateWindow::SkipButton_Action);
  // Cancel closes the window, which stops the download.
  connect(cancelButton_, &QPushButton::clicked, this, &QWidget::close);

  // Default hooks, which SetUrlOpener and SetMessageRunner replace. An empty function is allowed
  // for both: the callers test it first and then do nothing.
  openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  showMessage_ = [](QWidget* owner, const QString& text) {
    QMessageBox::information(owner, kUpdateWindowTitle, text);
  };
}

UpdateWindow::~UpdateWindow() {
  StopTransfers();
}

void UpdateWindow::Init(const UpdateOffer& offer) {
  offer_ = offer;
  setWindowTitle(kUpdateWindowTitle);
  const QString app = ToQString(offer.appName);
  info1_->setText(ReplaceFirst(kNewUpdateAvailable, "%", app));
  QString text = offer.installHere ? kXIsAvailable : kXIsAvailableForDownload;
  // Filled from the last marker to the first, so a value that itself contains a marker is left
  // alone. A running version of "%2" lands at the end of the sentence, and the next search still
  // meets the template's own %2 before it.
  text = ReplaceFirst(text, "%3", ToQString(offer.runningVersion));
  text = ReplaceFirst(text, "%2", ToQString(offer.item.version));
  text = ReplaceFirst(text, "%1", app);
  info2_->setText(text);
  // Without an installer for this platform (or without its length and
  // digest) there is nothing to install here.
  if (!downloadTransfer_)
    installButton_->setVisible(offer.installHere);

  // Init can run again on an open window, so the old notes go and their fetch is cancelled before
  // a new one takes over the id.
  web_->clear();
  if (notesTransfer_)
    engine_.Cancel(notesTransfer_);
  notesTransfer_ = 0;
  const QUrl notes(ToQString(offer.item.releaseNotesUrl).trimmed());
  if (notes.scheme().compare("https", Qt::CaseInsensitive) == 0) {
    // Turns null when the window is deleted, so a late callback finds no window rather than a
    // dangling pointer.
    QPointer<UpdateWindow> self(this);
    notesTransfer_ = engine_.FetchReleaseNotes(ToStdString(notes.toString()),
                                               [self](bool ok, const std::string& page) {
                                                 if (!self)
                                                   return;
                                                 self->notesTransfer_ = 0;
                                                 // A failed fetch passes its text in the same string;
                                                 // that is shown as plain text, not parsed as HTML.
                                                 if (ok)
                                                   self->web_->setHtml(ToQString(page));
                                                 else
                                                   self->web_->setPlainText(ToQString(page));
                                               });
  } else if (!offer.item.releaseNotesUrl.empty()) {
    // An address with another scheme, http included, ends here; an empty one leaves the view
    // blank.
    web_->setPlainText("Release notes are shown only from https addresses.");
  }
  show();
  raise();
  activateWindow();
}

// Moves the window into its downloading state. Cancel appears disabled and the timer enables it
// after 2000 ms.
void UpdateWindow::InstallButton_Action() {
  installButton_->setEnabled(false);
  installButton_->setText(kDownloadingDots);
  installButton_->hide();
  laterButton_->hide();
  skipButton_->hide();
  bar_->show();
  cancelButton_->setEnabled(false);
  cancelButton_->show();
  cancelButton_->setFocus();
  enableCancelTimer_.start();

  QPointer<UpdateWindow> self(this);
  downloadTransfer_ = engine_.StartDownload(
      offer_.item,
      [self](int percent) {
        // The progress callback answers true once the window is gone and false while it lives.
        if (!self)
          return true;
        self->bar_->setValue(percent);
        return false;
      },
      [self](const DownloadOutcome& outcome) {
        if (self)
          self->DownloadFinished(outcome);
      });
  // A zero id means that no download was started.
  if (!downloadTransfer_)
    ShowMessage(std::string(UpdaterEngine::kFailedToDownloadFile));
}

// The id is cleared before anything else, so closing the window later does not cancel a transfer
// that has ended. A cancelled download ends silently, a failed one shows its message, and a
// verified one goes on to the installer.
void UpdateWindow::DownloadFinished(const DownloadOutcome& outcome) {
  downloadTransfer_ = 0;
  switch (outcome.kind) {
  case DownloadOutcome::Kind::Cancelled:
    return;
  case DownloadOutcome::Kind::Failed:
    ShowMessage(outcome.message);
    return;
  case DownloadOutcome::Kind::Verified: {
    bar_->setValue(100);
    std::string message;
    if (!engine_.LaunchInstaller(outcome.installer, message))
      ShowMessage(message);
    return;
  }
  }
}

void UpdateWindow::LaterButton_Action() {
  engine_.SetLastUpdateVersion("");
  close();
}

void UpdateWindow::SkipButton_Action() {
  engine_.SkipVersion(offer_.item.version);
  close();
}

// Runs from closeEvent and again from the destructor, which also covers a window deleted without
// being closed. Zeroing the ids makes the second run do nothing.
void UpdateWindow::StopTransfers() {
  if (downloadTransfer_)
    engine_.Cancel(downloadTransfer_);
  if (notesTransfer_)
    engine_.Cancel(notesTransfer_);
  downloadTransfer_ = 0;
  notesTransfer_ = 0;
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
  StopTransfers();
  QWidget::closeEvent(event);
}

void UpdateWindow::keyPressEvent(QKeyEvent* event) {
  // No dialog around the buttons does this for a plain window.
  QPushButton* button = nullptr;
  // Enter on the numeric keypad arrives with the keypad modifier, which must not count as a held
  // key.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
      button = installButton_;
    else if (event->key() == Qt::Key_Escape)
      button = laterButton_->isVisible() ? laterButton_ : cancelButton_;
  }
  // A hidden or disabled button is not clicked: Return does nothing during a download, nor does
  // Escape until the timer has enabled Cancel. The key then goes to the base class.
  if (button && button->isVisible() && button->isEnabled()) {
    button->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void UpdateWindow::ShowMessage(const std::string& text) {
  if (showMessage_)
    showMessage_(this, ToQString(text));
}

} // namespace sorvane
