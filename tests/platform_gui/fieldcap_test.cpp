#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include "platform/core/text.h"
#include "platform/gui/fieldcap.h"

TEST(FieldCap, WhatWasJustTypedIsCutBackOnACharacterBoundary)
{
    const QString e(QChar(0xE9));   // two bytes stored
    struct Case {
        QString text;
        int cursor;
        size_t max;
        QString kept;
        int keptCursor;
    } cases[] = {
        {"abc", 3, 3, "abc", 3},                      // fits: untouched
        {"abcd", 4, 3, "abc", 3},                     // typed at the end
        {"axyzbc", 4, 4, "axbc", 2},                  // pasted in the middle: the tail stays
        {"ab" + e, 3, 3, "ab", 2},                    // half a character never stays
        {"a\nb", 3, 2, "a\n", 2},                     // a line break is one stored byte
        {"abcdef", 0, 3, "abc", 0},                   // the tail alone is too long
    };
    for (const Case& c : cases) {
        const CappedText got = CapTyped(c.text, c.cursor, c.max);
        EXPECT_EQ(got.text, c.kept) << c.text.toStdString();
        EXPECT_EQ(got.cursor, c.keptCursor) << c.text.toStdString();
    }
}

TEST(FieldCap, FieldsStopAtTheLimitWhileTyping)
{
    QLineEdit line;
    QObject::connect(&line, &QLineEdit::textChanged, [&] { CapLineEdit(line, 5); });
    QTest::keyClicks(&line, "abcdefg");
    EXPECT_EQ(line.text(), "abcde");
    line.setCursorPosition(1);
    QTest::keyClicks(&line, "XY");
    EXPECT_EQ(line.text(), "abcde");
    EXPECT_EQ(line.cursorPosition(), 1);

    QPlainTextEdit area;
    int changes = 0;
    QObject::connect(&area, &QPlainTextEdit::textChanged, [&] {
        ++changes;
        CapTextArea(area, 5);
    });
    area.insertPlainText("ab\ncdefg");
    EXPECT_EQ(area.toPlainText(), "ab\ncd");
    EXPECT_EQ(area.textCursor().position(), 5);
    EXPECT_EQ(changes, 1);   // the cut raises no change of its own
}
