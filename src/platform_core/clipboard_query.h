// How a clipboard text becomes the query: a spreadsheet cell is copied with a line end, and no
// entry can hold a CR or LF, so such a query could never match.
#pragma once

#include <string>

// Cuts every CR and LF off the end of `text`, in one pass from the end.
void DropTrailingLineEnds(std::string& text);
