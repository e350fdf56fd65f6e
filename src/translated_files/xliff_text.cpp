/*
 * Reads the text of an XLIFF string in one forward pass over a pull reader, and works out from
 * attributes whether and how far the string is translated. ReadInlineText uses up events to the
 * end tag of its element, while the other two only look at values and move nothing. Translate
 * therefore has to run while the reader still stands on the start tag, as the next event replaces
 * the attributes.
 */
#include "translated_files/xliff_text.h"

namespace translated::xliff {

namespace {

bool IsNativeCode(QStringView name) {
  return name == u"ph" || name == u"bpt" || name == u"ept" || name == u"it";
}

void AppendCodePoint(QXmlStreamReader& reader, QString& text) {
  bool ok = false;
  const uint code = reader.attributes().value(QLatin1String("hex")).toUInt(&ok, 16);
  // A missing or malformed hex leaves ok false and adds nothing, and so do surrogates and values
  // past Unicode's end. hex="1F600" adds two UTF-16 units.
  if (ok && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
    text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
}

}  // namespace

QString ReadInlineText(QXmlStreamReader& reader) {
  QString text;
  int depth = 0;
  int skipFrom = 0;  // the depth of the native code being skipped, 0: none
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::Characters:
        if (skipFrom == 0) text += reader.text();
        break;
      case QXmlStreamReader::StartElement:
        ++depth;
        if (skipFrom != 0) break;
        // Set by the outermost native code alone: with <ph> at depth 1 and <sub> at 2, the end of
        // <sub> leaves skipFrom at 1 and the skipping goes on.
        if (IsNativeCode(reader.name())) skipFrom = depth;
        if (reader.name() == u"cp") AppendCodePoint(reader, text);
        break;
      case QXmlStreamReader::EndElement:
        // The caller's start tag was read before counting began, so its end tag is the one met at
        // depth 0.
        if (depth == 0) return text;
        if (skipFrom == depth) skipFrom = 0;
        --depth;
        break;
      default:
        break;
    }
  }
  return text;  // the reader's error is the caller's
}

bool Translate(const QXmlStreamReader& reader, bool inherited) {
  const QStringView value = reader.attributes().value(QLatin1String("translate"));
  if (value == u"no") return false;
  if (value == u"yes") return true;
  return inherited;
}

TStringState StateOf(bool translate, const QString& target, QStringView state) {
  if (!translate) return TStringState::NotToTranslate;
  // An empty target counts as untranslated whatever the state says, even "translated".
  if (target.isEmpty() || state == u"new" || state == u"needs-translation" || state == u"initial")
    return TStringState::Untranslated;
  return TStringState::Translated;
}

}  // namespace translated::xliff
