#pragma once
// Finding a list's row by typing, as desktop lists do: the letters typed within
// a moment of each other form a prefix, and the row to choose is the first
// whose shown text begins with it, letter case and accents aside. A pause
// starts a new prefix. No widgets here: the list box hands over its keys and
// its rows' shown texts, so the search runs the same in tests and benchmarks. The
// folding is textfold.h's.
#include <chrono>
#include <functional>
#include <QString>
#include <QStringView>
#include "platform/core/textfold.h"

class TypedPrefix {
public:
    using Millis = std::chrono::milliseconds;

    // The clock that times the keys. Tests set it; nullptr restores the
    // system's steady clock.
    static void SetClock(std::function<Millis()> clock);
    static Millis Now();

    // A search the list runs after a key: the folded prefix, and whether it
    // starts after the row chosen now (a new prefix, or one letter typed again
    // and again, which steps through the rows that begin with it) or at it
    // (a prefix that grew keeps its row while the row still begins so).
    struct Search {
        QString prefix;
        bool afterChosen = false;
    };

    // Whether a key's text is typing at `now`: printing characters; a space only
    // within a prefix, so that a space alone keeps what the list does with it.
    bool Takes(QStringView text, Millis now, Millis moment) const;
    // Adds a typed text; more than `moment` after the last one starts anew.
    Search Type(QStringView text, Millis now, Millis moment);

private:
    bool running(Millis now, Millis moment) const { return !typed_.isEmpty() && now - last_ <= moment; }

    QString typed_;   // folded
    Millis last_{0};
};

// The row a search chooses among rows 0..count-1, `shownText(row)` giving each
// row's shown text and `chosen` the row chosen now (-1 for none); -1 when no
// row begins so. The search goes round the list once from where it starts.
template <class ShownText>
int FindTypedRow(int count, int chosen, const TypedPrefix::Search& search, ShownText&& shownText)
{
    if (search.prefix.isEmpty() || count <= 0)
        return -1;
    int start = chosen < 0 || chosen >= count ? 0 : chosen + (search.afterChosen ? 1 : 0);
    if (start >= count)
        start = 0;
    for (int row = start; row < count; ++row)
        if (BeginsWithFolded(shownText(row), search.prefix))
            return row;
    for (int row = 0; row < start; ++row)
        if (BeginsWithFolded(shownText(row), search.prefix))
            return row;
    return -1;
}
