#pragma once
// Texts compared as a person reads them, letter case and accents aside: each
// letter to its simple case folding, after its decomposition (canonical and
// compatibility) with the marks dropped: "Écrevisse" and "E\u0301crevisse"
// both read "ecrevisse", "ﬁg" reads "fig", full-width "ＡＢＣ" reads "abc".
// Typed names and typing in a list fold alike, so both find the same rows.
#include <QString>
#include <QStringView>

// The shown text folded for comparing.
QString FoldForFinding(QStringView shown);

// Whether `shown`, folded, begins with `folded` (a FoldForFinding result).
// Folds only as much of `shown` as the comparison reads.
bool BeginsWithFolded(QStringView shown, QStringView folded);
