// The program entry: the application titled "Trelvana", its one main window MF over the
// executable's folder, and the message loop. No arguments are read.
#include <QApplication>

#include "MainU/pictures.h"
#include "MainU/settings_file.h"
#include "MainU/tmf.h"
#include "platform/app_services.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform/qt_app_services.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_translation.h"

int main([[maybe_unused]] int argc, char** argv) {
  // Qt acts on options such as -reverse or -stylesheet: it is handed the program name alone.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  // No display name: Qt would append it to every window title but the one ending with it.
  QApplication::setApplicationName(QStringLiteral("trelvana"));
  // Qt's standard texts in Czech; without the translation they stay English.
  LoadQtCzech();
  QApplication::setWindowIcon(MakeAppIcon());

  TQtClipboard clipboard;
  TClipboardViewerChain chain(clipboard);
  TQtAppServices services(clipboard, chain);

  const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/";
  const std::string exe = QCoreApplication::applicationFilePath().toStdString();
  TMF MF(folder, services, SettingsPath(exe));
  MF.show();
  return QApplication::exec();
}
