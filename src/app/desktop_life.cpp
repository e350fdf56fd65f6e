/*
 * Ties three event sources to the main window: a later start's activation, a termination signal
 * and the session manager's save request. The last two go through SessionEnd, which is handed two
 * ways to end the program: at once, or by leaving the message loop.
 */
#include "app/desktop_life.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>

#include "MainU/tmf.h"
#include "platform/app_services.h"
#include "platform/single_instance.h"

TDesktopLife::TDesktopLife(TMF& window, TSingleInstance& instance)
    : SessionEnd(
          window,
          [&instance](int code) {
            // _Exit runs no destructors or atexit handlers, so the instance is released by hand
            // first.
            instance.Release();
            std::fflush(stderr);
            std::_Exit(code);
          },
          [](int code) {
            TTerminationSignals::SetEndStatus(code);
            // Only makes exec() return `code`; the callers then unwind normally and destructors
            // run.
            QCoreApplication::exit(code);
          }) {
  QObject::connect(&instance, &TSingleInstance::ActivationRequested, &window,
                   [&window] { BringForward(window); });
  QObject::connect(&Signals, &TTerminationSignals::Requested, &SessionEnd,
                   [this] { SessionEnd.TerminationRequested(); });
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &SessionEnd,
                   [this](QSessionManager&) { SessionEnd.CommitDataRequested(); });
}

int ReportNotAnswering(long pid) {
  const QString text = NotAnsweringText(pid);
  std::fprintf(stderr, "trelvana: %s\n", text.toUtf8().constData());
  std::fflush(stderr);
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kAppTitle), text, QMessageBox::NoButton);
  // Keeps Qt from guessing that the text is rich text.
  box.setTextFormat(Qt::PlainText);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return 1;
}
