// The one rule for shortening a text to its room, measured here in UTF-16
// units so that every case has one right answer.
#include <gtest/gtest.h>

#include <QString>
#include "platform/gui/shortentext.h"

namespace {
struct Case {
    const char* what;
    QString text;
    qsizetype room;   // UTF-16 units
    Shorten where;
    QString shown;
};
}

TEST(ShortenToFit, KeepsAsManyWholeLettersAsFit)
{
    const QString e = QStringLiteral("e\u0301");            // one letter, two units
    const QString pie = QString::fromUtf8("\xF0\x9F\xA5\xA7");   // a surrogate pair
    const QString dots(QChar(0x2026));
    const Case cases[] = {
        {"whole when it fits", "abcdef", 6, Shorten::InMiddle, "abcdef"},
        {"the start takes the extra one", "abcdefghij", 6, Shorten::InMiddle, "abc" + dots + "ij"},
        {"at the end", "abcdefghij", 6, Shorten::AtEnd, "abcde" + dots},
        {"blanks beside the ellipsis left out", "ab cd ef gh", 6, Shorten::InMiddle, "ab" + dots + "gh"},
        {"an accent stays with its letter", "a" + e + e + e + e + "b", 6, Shorten::InMiddle, "a" + e + dots + "b"},
        {"an end with room grows alone", "a" + e + e + "wxyz", 7, Shorten::InMiddle, "a" + e + dots + "xyz"},
        {"a surrogate pair stays whole", "x" + pie + pie + pie + "yz", 4, Shorten::InMiddle, "x" + dots + "yz"},
        {"at the end, a pair stays whole", "x" + pie + pie + pie, 3, Shorten::AtEnd, "x" + dots},
        {"only the ellipsis", "abcdef", 1, Shorten::InMiddle, dots},
    };
    for (const Case& c : cases) {
        const auto fits = [&](const QString& s) { return s.size() <= c.room; };
        EXPECT_EQ(ShortenToFit(c.text, fits, c.where).toStdString(), c.shown.toStdString()) << c.what;
    }
    EXPECT_TRUE(ShortenToFit("abcdef", [](const QString&) { return false; }).isNull());
}
