// The check's table for people: each finding as a few lines (place, term and the expected
// translations with their sections, source and target shortened to a line), and the summary
// lines, in Czech.
#pragma once

#include <QString>

#include "term_check/term_check.h"

QString FindingAsText(const TFinding& finding);
// "<label>: řetězců 12, nepřeložených 1, ..."; `label` the file, or the total's.
QString SummaryAsText(const QString& label, const TCheckSummary& summary);
