/*
 * Collects letters typed close together into a folded prefix for finding a list row. The key clock
 * is a replaceable function shared by every TypedPrefix, and it falls back to the steady clock.
 * Takes decides whether a key is typing. Type then extends or restarts the prefix and says whether
 * the search should begin after the chosen row.
 */
#include "typedprefix.h"

#include <algorithm>
#include <utility>

namespace {

std::function<TypedPrefix::Millis()>& keyClock()
{
    // Empty until SetClock gives it a function, and emptied again by nullptr.
    static std::function<TypedPrefix::Millis()> c;
    return c;
}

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
    // A space counts only while a prefix is still within its moment.
    return !text.front().isSpace() || running(now, moment);
}

TypedPrefix::Search TypedPrefix::Type(QStringView text, Millis now, Millis moment)
{
    // A gap longer than `moment`, or no prefix yet, starts a new prefix.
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
    // A prefix that grew searches from the chosen row itself, unless it has just begun.
    return {typed_, anew};
}
