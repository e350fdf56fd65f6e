/*
 * Loads one Qt catalogue into a translator that the application object owns.
 */
#include "platform/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtCzech(const QString& folder) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString from =
      folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  if (translator->load(QStringLiteral("qtbase_cs"), from) &&
      QCoreApplication::installTranslator(translator))
    return true;
  // The application is its parent, so a translator that failed would otherwise linger until exit.
  delete translator;
  return false;
}
