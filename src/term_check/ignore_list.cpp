/*
 * Reads the ignore file into two sets of keys and answers whether a finding is to be left out.
 * Read decodes the bytes, cuts each rule at its first TAB and gives the halves to Add, which files
 * a rule for every string under Any and a rule for one string under Pairs. Ignores looks up keys
 * of the same make, so the way a key is built must stay the same for adding and asking.
 */
#include "term_check/ignore_list.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform_core/file_descriptor.h"
#include "term_check/term_text.h"
#include "translated_files/read_support.h"
#include "translated_files/translated_file.h"

namespace {

using translated::Fail;

// The system's text for `error`, as the messages quote it.
QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The whole file; refuses what is not a regular file without waiting on it (a FIFO).
std::string ReadWhole(const QString& path) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once. The type is then checked
  // on the open descriptor, so what is tested is what will be read, whatever the path names by
  // then.
  const TFileDescriptor file(
      open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file) Fail(path, 0, QStringLiteral("nelze otevřít (%1)").arg(SystemText(errno)));
  struct stat st {};
  if (fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
    Fail(path, 0, QStringLiteral("není obyčejný soubor"));
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = file.Read(chunk, sizeof chunk);
    if (got < 0) Fail(path, 0, QStringLiteral("nelze číst (%1)").arg(SystemText(errno)));
    if (got == 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

std::u16string TermKey(const QString& term) {
  return term_text::MatchText(term_text::Prepared(term, false));
}

std::u16string PairKey(const QString& id, const std::u16string& termKey) {
  std::u16string key = id.toStdU16String();
  key.push_back(u'\t');
  key.append(termKey);
  return key;
}

}  // namespace

TIgnoreList TIgnoreList::Read(const QString& path) {
  const std::string bytes = ReadWhole(path);
  QStringDecoder decoder(QStringConverter::Utf8);
  const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (decoder.hasError()) Fail(path, 0, QStringLiteral("není v kódování UTF-8"));
  TIgnoreList list;
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (i == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    if (line.endsWith(u'\r')) line.chop(1);
    // The '#' must be the very first character: with a blank before it the line is read as a rule.
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    // tab is -1 without a TAB and 0 with an empty id; both are refused. Later TABs stay in the
    // term.
    if (tab <= 0 || TermKey(line.mid(tab + 1)).empty())
      Fail(path, static_cast<int>(i + 1), QStringLiteral("řádek nemá tvar ID<TAB>TERMÍN"));
    list.Add(line.left(tab), line.mid(tab + 1));
  }
  return list;
}

void TIgnoreList::Add(const QString& id, const QString& term) {
  if (id == u"*")
    Any.insert(TermKey(term));
  else
    Pairs.insert(PairKey(id, TermKey(term)));
}

bool TIgnoreList::Ignores(const QString& id, const std::u16string& termKey) const {
  if (Any.contains(termKey)) return true;
  // The joined key is built only when there are pairs to compare it with.
  return !Pairs.empty() && Pairs.contains(PairKey(id, termKey));
}
