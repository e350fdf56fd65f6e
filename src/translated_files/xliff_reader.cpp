// XLIFF 1.2 (<trans-unit> with <source> and <target>) and 2.0 (<unit> with <segment>s), read
// with QXmlStreamReader. A DOCTYPE is refused before anything it declares could be used, so no
// entity is ever expanded and nothing but the named file is read.
#include <QBuffer>
#include <QXmlStreamReader>

#include <vector>

#include "translated_files/read_support.h"
#include "translated_files/readers.h"
#include "translated_files/xliff_text.h"

namespace translated {

namespace {

using namespace xliff;

class TXliffReader {
 public:
  TXliffReader(const QString& path, const std::atomic<bool>* cancel, TTranslatedFile& file,
               TTranslatedStringSink& sink)
      : Path(path), Cancel(cancel), File(file), Sink(sink) {}
  void Read(QXmlStreamReader& reader, bool utf16);

 private:
  void CheckEncoding(QStringView encoding, bool utf16) const;
  void Root();
  void Unit12(bool translate, int line);
  void Unit20(bool translate, int line);
  void Segment20(bool translate, const QString& unitId, bool hasId, int line, int number);
  [[noreturn]] void XmlError() const;

  const QString& Path;
  const std::atomic<bool>* Cancel;
  TTranslatedFile& File;
  TTranslatedStringSink& Sink;
  QXmlStreamReader* Reader = nullptr;
  bool RootSeen = false;
  int Units = 0;
};

void TXliffReader::Read(QXmlStreamReader& reader, bool utf16) {
  Reader = &reader;
  std::vector<bool> translate;  // of each open element around the units
  while (!reader.atEnd()) {
    // Where the last token ended, the next one starts: the first line of a start tag that
    // spans several.
    const int startLine = static_cast<int>(reader.lineNumber());
    switch (reader.readNext()) {
      case QXmlStreamReader::StartDocument:
        CheckEncoding(reader.documentEncoding(), utf16);
        break;
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        Fail(Path, static_cast<int>(reader.lineNumber()),
             QStringLiteral("XLIFF s DOCTYPE nebo entitami se nečte"));
      case QXmlStreamReader::StartElement: {
        if (!RootSeen) Root();
        const bool t = Translate(reader, translate.empty() || translate.back());
        const QStringView name = reader.name();
        if (File.Format == TTranslatedFormat::Xliff12 && name == u"trans-unit") {
          Unit12(t, startLine);
        } else if (File.Format == TTranslatedFormat::Xliff20 && name == u"unit") {
          Unit20(t, startLine);
        } else {
          translate.push_back(t);
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        if (!translate.empty()) translate.pop_back();
        break;
      default:
        break;
    }
  }
  if (reader.hasError()) XmlError();
}

void TXliffReader::CheckEncoding(QStringView encoding, bool utf16) const {
  const bool ok =
      encoding.isEmpty() || (utf16 ? encoding.startsWith(u"utf-16", Qt::CaseInsensitive)
                                   : encoding.compare(u"utf-8", Qt::CaseInsensitive) == 0);
  if (!ok)
    Fail(Path, static_cast<int>(Reader->lineNumber()),
         QStringLiteral("kódování „%1“ se nečte (XLIFF v UTF-8 nebo v UTF-16 se značkou)")
             .arg(encoding));
}

// The root element decides the version.
void TXliffReader::Root() {
  RootSeen = true;
  const int line = static_cast<int>(Reader->lineNumber());
  if (Reader->name() != u"xliff")
    Fail(Path, line,
         QStringLiteral("obsah neodpovídá XLIFF (kořenový prvek <%1>)").arg(Reader->name()));
  QStringView version = Reader->attributes().value(QLatin1String("version"));
  if (version.isEmpty())
    version = Reader->namespaceUri().mid(Reader->namespaceUri().lastIndexOf(u':') + 1);
  if (version.startsWith(u"1.")) {
    File.Format = TTranslatedFormat::Xliff12;
  } else if (version.startsWith(u"2.")) {
    File.Format = TTranslatedFormat::Xliff20;
  } else {
    Fail(Path, line, QStringLiteral("neznámá verze XLIFF „%1“").arg(version));
  }
}

void TXliffReader::Unit12(bool translate, int line) {
  if ((++Units & 0x3FF) == 0) CheckCancel(Cancel);
  TTranslatedString s;
  s.Line = line;
  s.HasId = Reader->attributes().hasAttribute(QLatin1String("id"));
  s.Id = Reader->attributes().value(QLatin1String("id")).toString();
  QString state;
  while (Reader->readNextStartElement()) {
    if (Reader->name() == u"source") {
      s.Source = ReadInlineText(*Reader);
    } else if (Reader->name() == u"target") {
      state = Reader->attributes().value(QLatin1String("state")).toString();
      s.Target = ReadInlineText(*Reader);
    } else {
      Reader->skipCurrentElement();  // alternatives, notes, segmented copies
    }
  }
  if (Reader->hasError()) XmlError();
  s.State = StateOf(translate, s.Target, state);
  Sink.Take(File, std::move(s));
}

void TXliffReader::Unit20(bool translate, int line) {
  if ((++Units & 0x3FF) == 0) CheckCancel(Cancel);
  const bool hasId = Reader->attributes().hasAttribute(QLatin1String("id"));
  const QString id = Reader->attributes().value(QLatin1String("id")).toString();
  int segments = 0;
  while (Reader->readNextStartElement()) {
    if (Reader->name() == u"segment") {
      Segment20(translate, id, hasId, line, ++segments);
    } else {
      Reader->skipCurrentElement();  // ignorables, notes, original data, metadata
    }
  }
  if (Reader->hasError()) XmlError();
}

void TXliffReader::Segment20(bool translate, const QString& unitId, bool hasId, int line,
                             int number) {
  TTranslatedString s;
  s.Line = line;
  s.HasId = hasId;
  const QStringView segmentId = Reader->attributes().value(QLatin1String("id"));
  s.Id = unitId + u'/' + (segmentId.isEmpty() ? QString::number(number) : segmentId.toString());
  const QString state = Reader->attributes().value(QLatin1String("state")).toString();
  while (Reader->readNextStartElement()) {
    if (Reader->name() == u"source") {
      s.Source = ReadInlineText(*Reader);
    } else if (Reader->name() == u"target") {
      s.Target = ReadInlineText(*Reader);
    } else {
      Reader->skipCurrentElement();
    }
  }
  if (Reader->hasError()) XmlError();
  s.State = StateOf(translate, s.Target, state);
  Sink.Take(File, std::move(s));
}

void TXliffReader::XmlError() const {
  Fail(Path, static_cast<int>(Reader->lineNumber()),
       QStringLiteral("chybné XML: %1").arg(Reader->errorString()));
}

}  // namespace

TTranslatedFile ReadXliff(const QString& path, const TFileText& text,
                          const std::atomic<bool>* cancel, TTranslatedStringSink& sink) {
  TTranslatedFile file;
  file.Path = path;
  file.Format = TTranslatedFormat::Xliff12;
  const bool utf16 = text.Mark == TTextMark::Utf16;
  // A UTF-16 file is handed over as text, since its declaration names an encoding that its
  // converted bytes no longer have; every other file as its UTF-8 bytes (checked here first,
  // since Qt's own check does not tell the line) through a buffer, so that Qt reads them in
  // pieces rather than holding a decoded copy of the whole file.
  QXmlStreamReader reader;
  QByteArray bytes =
      QByteArray::fromRawData(text.Bytes.data(), static_cast<qsizetype>(text.Bytes.size()));
  QBuffer buffer(&bytes);
  if (utf16) {
    reader.addData(QString::fromUtf8(bytes));
  } else {
    RequireUtf8(path, text.Bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
  }
  TXliffReader(path, cancel, file, sink).Read(reader, utf16);
  if (reader.tokenType() != QXmlStreamReader::EndDocument)
    Fail(path, static_cast<int>(reader.lineNumber()), QStringLiteral("chybné XML"));
  return file;
}

}  // namespace translated
