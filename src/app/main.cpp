// The program entry: the platform and clipboard service chosen for the desktop, the
// application titled "Trelvana", its one main window MF over the program folder (portable or
// the user's own, see program_folder.h), and the message loop. The arguments are read first
// (cli/command_line.h): --help, --version and the lookups end there, before any Qt
// application exists; Qt is handed none of them.
#include <QApplication>

#include <unistd.h>

#include <cstdio>

#include <optional>
#include <string>
#include <vector>

#include "MainU/pictures.h"
#include "MainU/tmf.h"
#include "app/desktop_life.h"
#include "app/standard_streams.h"
#include "cli/command_line.h"
#include "platform/app_services.h"
#include "platform/clipboard.h"
#include "platform/clipboard_service.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform/platform_choice.h"
#include "platform/qt_app_services.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_translation.h"
#include "platform/single_instance.h"
#include "program_folder/program_folder.h"

// The desktop entry's id: Wayland's application id, so docks show the entry's name and icon.
constexpr char kDesktopId[] = "cz.trelvana.Trelvana";

namespace {

// The window's life over the program folder, from the single instance's claim to the end of
// the message loop; everything it made is gone when it returns.
int RunDesktop(const TFolderEnvironment& env, TPlatformChoice& platform) {
  const TProgramFolder folder = LocateProgramFolder(env);
  // One window per program folder: a later start brings it forward and ends.
  TSingleInstance instance(folder.ProgramFolder);
  switch (instance.Claim()) {
    case TInstanceClaim::Ours:
      break;
    case TInstanceClaim::Raised:
      return 0;
    case TInstanceClaim::NotAnswering:
      return ReportNotAnswering(instance.HolderPid());
  }

  const std::unique_ptr<TClipboardText> clipboard = MakeClipboardService(platform);
  TClipboardViewerChain chain(*clipboard);
  TQtAppServices services(*clipboard, chain);
  std::vector<QString> guide;
  for (const std::string& file : GuideFiles(env.ExePath))
    guide.push_back(QString::fromStdString(file));
  services.SetGuideFiles(std::move(guide));
  ConnectClipboardNotices(platform, *clipboard, services);

  const TPreparedFolder prepared = PrepareProgramFolder(folder);
  for (const TFolderNotice& notice : prepared.Notices)
    services.MessageBox(QString::fromUtf8(notice.Text), QString::fromUtf8(kAppTitle),
                        TMsgButtons::Ok, notice.Error ? TMsgIcon::Error : TMsgIcon::Information);
  if (!prepared.CanStart) return 1;

  TMF MF(folder.ProgramFolder, services, folder.IniPath);
  TDesktopLife life(MF, instance);
  MF.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  if (const std::optional<int> status = RunCommandLine(argc, argv)) return *status;
  const TFolderEnvironment env = ReadFolderEnvironment(argv[0]);

  TPlatformChoice platform = ChoosePlatformAtStart();
  if (platform.Path == TClipboardPath::NoDisplay) return 1;
  // Qt acts on options such as -reverse or -stylesheet: it is handed the program name alone.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  // No display name: Qt would append it to every window title but the one ending with it.
  QApplication::setApplicationName(QStringLiteral("trelvana"));
  QApplication::setDesktopFileName(QString::fromUtf8(kDesktopId));
  // Qt's standard texts in Czech; without the translation they stay English.
  LoadQtCzech();
  QApplication::setWindowIcon(MakeAppIcon());

  const int status = RunDesktop(env, platform);
  // Everything of ours is saved and closed. Qt 6.4's Wayland teardown can wait for ever on its
  // event thread (stuck reading a connection that sends nothing more), which left a finished
  // program running after its window closed: on Wayland the process ends here.
  if (QGuiApplication::platformName() == QLatin1String("wayland")) {
    std::fflush(nullptr);
    ::_exit(status);
  }
  return status;
}
