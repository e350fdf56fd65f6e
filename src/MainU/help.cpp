// The guide for translators: F1 anywhere in the main window, or "Nápověda (F1)" in the grid's
// menu, opens its HTML in the user's browser through the services, which know where the guide
// of this executable lies (built beside it, or installed).
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>

#include "MainU/tmf.h"
#include "platform/app_services.h"

void TMF::BuildHelpKey() {
  // A window shortcut: whichever control has the focus, also with the settings panel shown.
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), this);
  key->setObjectName(QStringLiteral("HelpKey"));
  connect(key, &QShortcut::activated, this, [this] { RunAsHandler(&TMF::HelpClick); });
}

void TMF::HelpClick() {
  const QString caption = QString::fromUtf8(kAppTitle);
  const std::vector<QString> places = Services.GuideFiles();
  for (const QString& place : places) {
    if (!QFileInfo(place).isFile()) continue;
    if (!Services.OpenFile(place))
      Services.MessageBox(
          QStringLiteral("Návod se nepodařilo otevřít v prohlížeči. Najdete ho v souboru\n") +
              place,
          caption, TMsgButtons::Ok, TMsgIcon::Information);
    return;
  }
  QString text = QStringLiteral("Návod k programu nebyl nalezen.");
  if (!places.empty()) text += QStringLiteral(" Program ho hledal v souborech:");
  for (const QString& place : places) text += QStringLiteral("\n") + place;
  Services.MessageBox(text, caption, TMsgButtons::Ok, TMsgIcon::Information);
}
