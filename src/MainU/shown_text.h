// What a grid cell paints for a term: Qt shapes control characters slowly (seconds per
// megabyte, at every repaint), so a cell shows them as visible control pictures and shows no
// more than a column can ever hold. Copies take the stored term, never this text.
#pragma once

#include <QString>

#include <string_view>

// The most characters a cell paints; a longer term is cut and ends with "…".
inline constexpr qsizetype kShownCellChars = 2000;

// The cell text of the Windows-1250 term `text`: bytes 0-31 as U+2400-U+241F, byte 127 as
// U+2421, cut to kShownCellChars characters, the last of them "…", when longer.
QString ShownCellText(std::string_view text);

// The same for a Unicode text: characters U+0000-U+001F as U+2400-U+241F, U+007F as U+2421,
// cut to kShownCellChars characters, the last of them "…", when longer.
QString ShownUnicodeText(const QString& text);
