// The text of an XLIFF <source> or <target> with its inline markup, and what a unit's
// attributes say about its strings.
#pragma once

#include <QString>
#include <QXmlStreamReader>

#include "translated_files/translated_file.h"

namespace translated::xliff {

// The text of the element whose start tag `reader` is on, read to its end tag: the text inside
// <g>, <mrk>, <pc> and other elements counts, the content of <ph>, <bpt>, <ept> and <it> (native
// codes) does not, and empty markers (<x/>, <bx/>, <ex/>, <sc/>, <ec/>, ...) add nothing; a
// 2.0 <cp hex="..."/> is its character.
QString ReadInlineText(QXmlStreamReader& reader);

// The translate flag of the element `reader` is on: its own attribute, else `inherited`.
bool Translate(const QXmlStreamReader& reader, bool inherited);

// A string's state from its unit's translate flag, its target and the XLIFF state attribute.
TStringState StateOf(bool translate, const QString& target, QStringView state);

}  // namespace translated::xliff
