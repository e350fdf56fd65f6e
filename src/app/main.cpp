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

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("trelvana"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(kAppTitle));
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
