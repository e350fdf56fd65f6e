/*
 * Carries out the application's service calls with Qt's dialogs, event loop and desktop opener.
 * Errors take the same road as other messages: the text is prepared by ErrorBoxText and then shown
 * by the general message box, which blocks until it is answered.
 */
#include "platform/qt_app_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "platform/own_edit_copies.h"
#include "platform_core/error_text.h"

TMsgResult TQtAppServices::MessageBox(const QString& text, const QString& caption,
                                      TMsgButtons buttons, TMsgIcon icon) {
  QMessageBox box(icon == TMsgIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                  caption, text, QMessageBox::NoButton);
  // Qt's default would guess the format and could render a text that looks like markup as rich
  // text.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // Button texts set here, so no translation file needs to be installed.
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  QPushButton* ok = nullptr;
  if (buttons == TMsgButtons::YesNo) {
    yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
    no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
  } else {
    ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // With OK as the escape button, Escape and the frame's close button also end the box.
    box.setEscapeButton(ok);
  }
  // The filter made here is a child of `box`, so it goes away with it on return.
  RouteBoxCopies(&box, *this);
  box.exec();
  if (box.clickedButton() == yes) return TMsgResult::Yes;
  if (box.clickedButton() == no) return TMsgResult::No;
  // Closing a Yes/No box by its frame answers No, as Escape does.
  return buttons == TMsgButtons::YesNo ? TMsgResult::No : TMsgResult::Ok;
}

void TQtAppServices::ShowError(const QString& errorText) {
  const QByteArray utf8 = errorText.toUtf8();
  // The size is passed along, so the text is not measured by a terminator; `utf8` must outlive the
  // call that reads it.
  const std::string text = ErrorBoxText({utf8.constData(), size_t(utf8.size())});
  MessageBox(QString::fromStdString(text), QString::fromUtf8(kAppTitle), TMsgButtons::Ok,
             TMsgIcon::Error);
}

QString TQtAppServices::ChooseOpenFile(const QString& caption, const QString& filter) {
  // A cancelled dialog gives a null string, here and in ChooseSaveFile.
  return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

QString TQtAppServices::ChooseSaveFile(const QString& caption, const QString& filter) {
  return QFileDialog::getSaveFileName(nullptr, caption, QString(), filter);
}

// Handlers of pending events run inside this call, so a caller's state may have changed when it
// returns.
void TQtAppServices::ProcessMessages() { QCoreApplication::processEvents(); }

// Only asks the event loop to end; the code after the call still runs.
void TQtAppServices::Terminate() { QCoreApplication::exit(0); }

bool TQtAppServices::CanPlaceWindows() const {
  return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

bool TQtAppServices::OpenFile(const QString& path) {
  // fromLocalFile takes the string as a path, so a "#" in a file name does not start a URL
  // fragment.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
