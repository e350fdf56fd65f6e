/*
 * Loads the ignore list, then reads the translated file, and passes both to CheckStrings with the
 * glossary.
 */
#include "term_check/term_checker.h"

TCheckResult CheckTranslatedFile(const TTermGlossary& glossary, const QString& path,
                                 const TCheckOptions& options, const std::atomic<bool>* cancel,
                                 const std::function<void(TCheckProgress)>& progress) {
  const TIgnoreList ignore =
      options.IgnoreFile.isEmpty() ? TIgnoreList() : TIgnoreList::Read(options.IgnoreFile);
  TTranslatedReadOptions read = options.Read;
  // A flag already in the read options wins for reading; CheckStrings still gets `cancel`.
  if (!read.Cancel) read.Cancel = cancel;
  TTranslatedFile file = ReadTranslatedFile(path, read);
  file.Path = path;
  return CheckStrings(glossary, file, options, ignore, cancel, progress);
}
