/*
 * Shortens a text to fit by searching on the number of whole letters kept around an ellipsis. The
 * cut positions come from LetterCuts. A binary search finds the largest letter count that still
 * fits, split between start and end as `where` says. A final pass then lets each end take one more
 * letter while it fits.
 */
#include "shortentext.h"

#include <vector>
#include "platform/core/text.h"

QString ShortenToFit(const QString& text, const std::function<bool(const QString&)>& fits, Shorten where)
{
    if (fits(text))
        return text;
    const std::vector<qsizetype> cuts = LetterCuts(text);
    // There are count+1 cut positions, and the last one is the text's end: with back 0,
    // cuts[count] gives an empty tail.
    const qsizetype count = static_cast<qsizetype>(cuts.size()) - 1;
    const auto shortened = [&](qsizetype front, qsizetype back) {
        QString head = text.left(cuts[static_cast<size_t>(front)]);
        QString tail = text.mid(cuts[static_cast<size_t>(count - back)]);
        while (head.endsWith(QLatin1Char(' ')))
            head.chop(1);
        while (tail.startsWith(QLatin1Char(' ')))
            tail.remove(0, 1);
        return head + QChar(0x2026) + tail;
    };
    const auto fitsWith = [&](qsizetype front, qsizetype back) { return fits(shortened(front, back)); };
    const auto split = [where](qsizetype letters) {
        return where == Shorten::AtEnd ? std::pair{letters, qsizetype(0)} : std::pair{(letters + 1) / 2, letters / 2};
    };
    if (!fitsWith(0, 0))
        return {};
    // The most letters that fit, split as `where` says; at least one is left out.
    qsizetype kept = 0, tooMany = count;
    // kept always fits and tooMany never does, or equals count, which failed above. For count 10
    // in the middle, the first try is 5 letters, split 3 in front and 2 behind.
    while (tooMany - kept > 1) {
        const qsizetype mid = kept + (tooMany - kept) / 2;
        const auto [front, back] = split(mid);
        (fitsWith(front, back) ? kept : tooMany) = mid;
    }
    auto [front, back] = split(kept);
    // A narrow letter may still fit at one end alone.
    while (front + back + 1 < count && fitsWith(front + 1, back))
        ++front;
    while (where == Shorten::InMiddle && front + back + 1 < count && fitsWith(front, back + 1))
        ++back;
    return shortened(front, back);
}
