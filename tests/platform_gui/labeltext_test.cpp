// Labels that show a name fitted to their width, and buttons that grow to
// the caption they are given.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include "label_checks.h"
#include "platform/core/text.h"
#include "platform/gui/labeltext.h"

namespace {
const std::string kLongName = "Snacks, nibbles and everything eaten between the main meals";
}

// A fitted name follows its label: shortened when the label narrows or its
// font grows, whole again, with no tooltip, once it fits.
TEST(FittedName, RefitsWhenTheLabelsWidthOrFontChanges)
{
    QWidget window;
    window.resize(700, 100);
    QLabel label(&window);
    label.setGeometry(10, 10, 680, 20);
    window.show();
    ShowFittedName(&label, {}, kLongName);
    const QString whole = QString::fromStdString(kLongName);
    EXPECT_EQ(label.text(), whole);
    EXPECT_EQ(label.toolTip(), "");

    label.resize(150, 20);
    EXPECT_NE(label.text(), whole);
    TestSupport::expectShowsName(&label, kLongName);

    label.resize(680, 20);
    EXPECT_EQ(label.text(), whole);
    EXPECT_EQ(label.toolTip(), "");

    QFont big = label.font();
    big.setPointSize(big.pointSize() * 3);
    label.setFont(big);
    EXPECT_NE(label.text(), whole);
    TestSupport::expectShowsName(&label, kLongName);
    EXPECT_EQ(LabelText(&label), kLongName);

    // A text set plainly afterwards is left as it is.
    SetLabelText(&label, "Breads");
    label.resize(20, 20);
    EXPECT_EQ(label.text(), "Breads");
    EXPECT_EQ(label.toolTip(), "");
}

// A label with a frame and a margin draws its text inside both: a fitted
// text, a path of one long word among them, is broken to that width, every
// line of it shown whole.
TEST(FittedName, ALabelsFrameAndMarginAreLeftOutOfItsWidth)
{
    QWidget window;
    window.resize(400, 400);
    QLabel label(&window);
    label.setGeometry(10, 10, 300, 380);
    label.setFrameShape(QFrame::Box);
    label.setMargin(12);
    window.show();
    const std::string path = "\"/data/" + std::string(248, 'W') + "'s Data/2028/foodLog12\"";
    ShowFittedName(&label, "The file ", path, " could not be read.");
    EXPECT_EQ(label.toolTip(), "") << "shown whole";
    const int room = label.contentsRect().width() - 2 * label.margin();
    const QFontMetrics fm(label.font());
    for (const QString& line : label.text().split('\n'))
        EXPECT_LE(fm.horizontalAdvance(line), room) << line.toStdString();
    EXPECT_EQ(LabelText(&label), "The file " + path + " could not be read.");
}

// A button given ever longer captions keeps the edge it kept at first (the
// right one in the right half of its window, else the left one), even once it
// has grown across the middle.
TEST(ButtonCaption, AGrowingButtonKeepsTheEdgeItKeptFirst)
{
    struct Case {
        const char* where;
        QRect design;
        bool keepsRight;
    };
    const Case cases[] = {
        {"right half", {330, 20, 80, 20}, true},
        {"left half", {90, 20, 80, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget window;
        window.resize(500, 100);
        QPushButton button(&window);
        button.setGeometry(c.design);
        std::string caption = "Save";
        for (int i = 0; i < 40 && button.width() < 360; ++i) {
            caption += " and more";
            SetButtonCaption(&button, caption);
            TestSupport::expectCaptionWhole(&button);
            if (c.keepsRight)
                EXPECT_EQ(button.geometry().right(), c.design.right()) << caption;
            else
                EXPECT_EQ(button.x(), c.design.x()) << caption;
            EXPECT_EQ(button.y(), c.design.y());
            EXPECT_EQ(button.height(), c.design.height());
        }
        // The button crossed the middle of its window.
        EXPECT_EQ(button.geometry().center().x() < window.width() / 2, c.keepsRight);
    }
}

// A whole text: a line wider than the room is broken at its words, a command
// line never, however wide; the label grows to show each line whole, shows
// the text as plain text, and lets it be selected (mouse and keyboard).
TEST(WholeText, ACommandLineIsNeverBrokenAndTheTextCanBeSelected)
{
    QWidget window;
    QLabel label(&window);
    const std::string prose = "The diary of <b>Ann</b> belongs to another account, and its group may not write it:";
    const std::string command = "chmod -R g+rwX '/srv/kavora/kavora Data/Ann'\\''s Data'";
    ShowWholeText(&label, prose + CommandLine(command), 120);
    const QStringList lines = label.text().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.back().toStdString(), std::string(kCommandIndent) + command);
    const QFontMetrics fm(label.font());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_LE(fm.horizontalAdvance(lines[i]), 120) << lines[i].toStdString();
    EXPECT_EQ(QStringList(lines.mid(0, lines.size() - 1)).join(' ').toStdString(), prose);
    const QSize needed = TestSupport::shownTextSize(label);
    EXPECT_LE(needed.width(), label.width());
    EXPECT_LE(needed.height(), label.height());
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

namespace {
// Whether a double quote of `line` is open at its end (a quote after a
// backslash inside quotes is part of the name).
bool quoteOpenAtEnd(const QString& line)
{
    bool open = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (open && line[at] == '\\')
            ++at;
        else if (line[at] == '"')
            open = !open;
    }
    return open;
}
}

// A message's line broken to a width at its words only: a name in double
// quotes (blanks, escaped quotes and backslashes in it) never has a break
// inside it; one wider than the room has a line of its own, broken there for
// the eye only (line separators); every other line fits the room; and
// nothing is lost but the blanks at a break.
TEST(WholeText, ALineIsBrokenBetweenWordsNeverInsideAName)
{
    const std::string name = "/srv/Ann and Bob's \"Data\" \\ $(touch pwned) ; touch pwned #";
    const std::string line = "The folder " + Quoted(name) + " and the folder " + Quoted("/srv/x y") +
                             " cannot be entered by you or by anyone in your group: Permission denied.";
    QLabel label;
    const QFontMetrics fm(label.font());
    const QString quoted = QString::fromStdString(Quoted(name));
    const int nameWidth = fm.horizontalAdvance(quoted);
    for (const int width : {40, 80, 150, nameWidth - 1, nameWidth, nameWidth + 60, 400, 4000}) {
        SCOPED_TRACE(width);
        const QString broken = BreakBetweenWords(QString::fromStdString(line), label.font(), width);
        QStringList whole;
        for (const QString& part : broken.split('\n')) {
            SCOPED_TRACE(part.toStdString());
            EXPECT_FALSE(quoteOpenAtEnd(part)) << "a break inside a name";
            if (part.contains(QChar::LineSeparator)) {
                EXPECT_GT(fm.horizontalAdvance(QString(part).remove(QChar::LineSeparator)), width);
                for (const QString& seen : part.split(QChar::LineSeparator))
                    EXPECT_LE(fm.horizontalAdvance(seen.trimmed()), width) << seen.toStdString();
            } else {
                EXPECT_LE(fm.horizontalAdvance(part), width);
            }
            whole << QString(part).remove(QChar::LineSeparator);
        }
        EXPECT_EQ(whole.join(' ').toStdString(), line);
        EXPECT_EQ(whole.filter(quoted).size(), 1) << "the name whole on one line";
        EXPECT_EQ(broken.contains(QChar::LineSeparator), width < nameWidth);
    }
    // A label showing the name alone, broken for the eye only, grows to all its lines.
    QWidget window;
    QLabel alone(&window);
    alone.resize(40, 17);
    ShowWholeText(&alone, Quoted(name), 80);
    EXPECT_TRUE(alone.text().contains(QChar::LineSeparator));
    const QSize needed = TestSupport::shownTextSize(alone);
    EXPECT_LE(needed.width(), alone.width());
    EXPECT_LE(needed.height(), alone.height());
}
