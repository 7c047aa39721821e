#pragma once
// A text shortened to its room as a person sees it: `shown` is `whole` with
// one run of it replaced by "…", cut between whole letters, within `room` as
// `width` measures it, and shortened no more than it must be: the next letter
// beside the "…" on either side (with the blanks between it and what is shown)
// would make it wider than the room.
#include <gtest/gtest.h>
#include <QString>
#include <QTextBoundaryFinder>
#include <functional>

namespace TestSupport {

inline void expectShortenedNoMoreThanNeeded(const QString& shown, const QString& whole,
                                            const std::function<qreal(const QString&)>& width, qreal room)
{
    SCOPED_TRACE("\"" + shown.toStdString() + "\" in " + std::to_string(room));
    const QChar ellipsis(0x2026);
    ASSERT_EQ(shown.count(ellipsis), 1);
    const QString head = shown.section(ellipsis, 0, 0), tail = shown.section(ellipsis, 1);
    ASSERT_TRUE(whole.startsWith(head) && whole.endsWith(tail));
    const qsizetype tailAt = whole.size() - tail.size();
    ASSERT_LT(head.size(), tailAt) << "nothing left out";
    EXPECT_LE(width(shown), room);
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, whole);
    letters.setPosition(head.size());
    EXPECT_TRUE(letters.isAtBoundary());
    letters.setPosition(tailAt);
    EXPECT_TRUE(letters.isAtBoundary());

    qsizetype next = head.size();
    while (next < tailAt && whole[next].isSpace())
        ++next;
    letters.setPosition(next);
    next = letters.toNextBoundary();
    if (next > 0 && next < tailAt) {
        const QString moreStart = whole.left(next) + ellipsis + tail;
        EXPECT_GT(width(moreStart), room) << "room for one more letter: " << moreStart.toStdString();
    }
    qsizetype before = tailAt;
    while (before > head.size() && whole[before - 1].isSpace())
        --before;
    letters.setPosition(before);
    before = letters.toPreviousBoundary();
    if (before > head.size()) {
        const QString moreEnd = head + ellipsis + whole.mid(before);
        EXPECT_GT(width(moreEnd), room) << "room for one more letter: " << moreEnd.toStdString();
    }
}

}
