#include "textfold.h"

#include <QList>
#include <utility>

namespace {

// One character folded, appended to `out`: nothing for a mark, otherwise its
// decomposition's characters folded in turn, or the character's case folding.
void appendFolded(char32_t c, QString& out)
{
    if (QChar::isMark(c))
        return;
    const QString parts = QChar::decomposition(c);
    if (parts.isEmpty()) {
        const char32_t folded = QChar::toCaseFolded(c);
        out.append(QString::fromUcs4(&folded, 1));
        return;
    }
    for (const char32_t part : parts.toUcs4())
        appendFolded(part, out);
}

// Hands `take` the folded text of `shown` one unit at a time until it returns
// false. ASCII, nearly every shown text's first letters, folds in place.
template <class Take>
void foldEach(QStringView shown, Take&& take)
{
    const QChar* text = shown.data();
    const qsizetype n = shown.size();
    QString letter;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            if (!take(static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c)))
                return;
            continue;
        }
        char32_t point = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            point = QChar::surrogateToUcs4(c, text[++i].unicode());
        letter.clear();
        appendFolded(point, letter);
        for (const QChar unit : std::as_const(letter))
            if (!take(unit.unicode()))
                return;
    }
}

}

QString FoldForFinding(QStringView shown)
{
    QString folded;
    folded.reserve(shown.size());
    foldEach(shown, [&folded](char16_t unit) {
        folded.append(QChar(unit));
        return true;
    });
    return folded;
}

bool BeginsWithFolded(QStringView shown, QStringView folded)
{
    const qsizetype want = folded.size();
    qsizetype matched = 0;
    if (want == 0)
        return true;
    foldEach(shown, [&](char16_t unit) {
        if (unit != folded[matched].unicode())
            return false;
        return ++matched < want;
    });
    return matched == want;
}
