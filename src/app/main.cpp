// The program entry: the application titled "Trelvana", its one main window MF over the
// executable's folder, and the message loop. No arguments are read.
#include <QApplication>

#include "MainU/pictures.h"
#include "MainU/settings_file.h"
#include "MainU/tmf.h"
#include "app/desktop_life.h"
#include "platform/app_services.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform/qt_app_services.h"
#include "platform/qt_clipboard.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("trelvana"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(kAppTitle));
  QApplication::setWindowIcon(MakeAppIcon());

  const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/";
  // One window per program folder: a later start brings it forward and ends.
  TSingleInstance instance(folder);
  if (!instance.Claim()) return 0;

  TQtClipboard clipboard;
  TClipboardViewerChain chain(clipboard);
  TQtAppServices services(clipboard, chain);

  const std::string exe = QCoreApplication::applicationFilePath().toStdString();
  TMF MF(folder, services, SettingsPath(exe));
  TDesktopLife life(MF, instance);
  MF.show();
  return QApplication::exec();
}
