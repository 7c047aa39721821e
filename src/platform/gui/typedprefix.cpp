#include "typedprefix.h"

#include <algorithm>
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

std::function<TypedPrefix::Millis()>& keyClock()
{
    static std::function<TypedPrefix::Millis()> c;
    return c;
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

void TypedPrefix::SetClock(std::function<Millis()> c) { keyClock() = std::move(c); }

TypedPrefix::Millis TypedPrefix::Now()
{
    if (keyClock())
        return keyClock()();
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

bool TypedPrefix::Takes(QStringView text, Millis now, Millis moment) const
{
    if (text.isEmpty())
        return false;
    const bool printing = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c.isSurrogate();
    });
    if (!printing)
        return false;
    return !text.front().isSpace() || running(now, moment);
}

TypedPrefix::Search TypedPrefix::Type(QStringView text, Millis now, Millis moment)
{
    const bool anew = !running(now, moment);
    if (anew)
        typed_.clear();
    typed_ += FoldForFinding(text);
    last_ = now;
    // "bbb" steps through the rows that begin with "b".
    const bool oneLetterAgain = typed_.size() > 1 && std::all_of(typed_.begin(), typed_.end(), [this](QChar c) {
        return c == typed_.front();
    });
    if (oneLetterAgain)
        return {typed_.left(1), true};
    return {typed_, anew};
}
