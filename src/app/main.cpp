// The program entry: the platform and clipboard service chosen for the desktop, the
// application titled "Trelvana", its one main window MF over the executable's folder, and the
// message loop. No arguments are read.
#include <QApplication>

#include "MainU/pictures.h"
#include "MainU/settings_file.h"
#include "MainU/tmf.h"
#include "platform/app_services.h"
#include "platform/clipboard.h"
#include "platform/clipboard_service.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform/platform_choice.h"
#include "platform/qt_app_services.h"

int main(int argc, char** argv) {
  TPlatformChoice platform = ChoosePlatformAtStart();
  if (platform.Path == TClipboardPath::NoDisplay) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("trelvana"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(kAppTitle));
  QApplication::setWindowIcon(MakeAppIcon());

  const std::unique_ptr<TClipboardText> clipboard = MakeClipboardService(platform);
  TClipboardViewerChain chain(*clipboard);
  TQtAppServices services(*clipboard, chain);
  ConnectClipboardNotices(platform, *clipboard, services);

  const std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/";
  const std::string exe = QCoreApplication::applicationFilePath().toStdString();
  TMF MF(folder, services, SettingsPath(exe));
  MF.show();
  return QApplication::exec();
}
