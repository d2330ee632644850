// The about box: version, author line and web site above the licence text.
// A click on the label opens the web site.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sorvane {

class AboutWindow : public QDialog {
  Q_OBJECT

public:
  using UrlOpener = std::function<void(const QUrl&)>;

  explicit AboutWindow(QWidget* parent = nullptr);

  // "Sorvane Version 15.0(3) build 10", the author line, a blank line, the web site.
  static QString AboutText();
  void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

  QLabel* AboutLabel() const { return label_; }
  QPushButton* PushButton1() const { return okButton_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Event_Open();

  QLabel* label_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QPushButton* okButton_ = nullptr;
  UrlOpener openUrl_;
};

} // namespace sorvane
