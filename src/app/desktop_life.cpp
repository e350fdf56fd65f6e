/*
 * Routes three outside events to the window: an activation request brings it forward, while
 * termination signals and session commit requests go to SessionEnd. SessionEnd is handed two ways
 * out, an immediate process exit and a normal end of the event loop.
 */
#include "app/desktop_life.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>

#include "MainU/tmf.h"
#include "platform/single_instance.h"

TDesktopLife::TDesktopLife(TMF& window, TSingleInstance& instance)
    : SessionEnd(
          window,
          [&instance](int code) {
            // _Exit runs no destructors and flushes no stdio buffers, so both steps must come
            // before it.
            instance.Release();
            std::fflush(stderr);
            std::_Exit(code);
          },
          [](int code) { QCoreApplication::exit(code); }) {
  QObject::connect(&instance, &TSingleInstance::ActivationRequested, &window,
                   [&window] { BringForward(window); });
  QObject::connect(&Signals, &TTerminationSignals::Requested, &SessionEnd,
                   [this] { SessionEnd.TerminationRequested(); });
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &SessionEnd,
                   [this](QSessionManager&) { SessionEnd.CommitDataRequested(); });
}
