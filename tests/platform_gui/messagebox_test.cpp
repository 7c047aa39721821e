#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include "label_checks.h"
#include "message_checks.h"
#include "message_copy.h"
#include "named_refusal.h"
#include "shell_paste.h"
#include "platform/core/text.h"
#include "platform/gui/application.h"

// The box MsgBox shows: the text whole, its lines broken where the text
// breaks them, however long a line is (a path of a long user name, say); only
// a line wider than the screen is broken too, between its words, and nothing
// of it is lost. A name wider than the screen stands on a line of its own,
// broken for the eye only.
TEST(MessageBox, ShowsEveryTextWholeWithItsOwnLineBreaks)
{
    // Wider than the 500 pixels a QMessageBox wraps at, narrower than the screen.
    const std::string path = "/home/someone/Kavora/kavora Data/Ann's Data/2026/foodLog12";
    const std::string wide(300, 'W');
    const struct {
        std::string text;
        bool linesAsGiven;
    } cases[] = {
        {"No Selection Made", true},
        {"Changes have been made\rPlease Save or Cancel before closing.", true},
        {"The file \"" + path + "\" could not be saved.\rNothing was changed.", true},
        {"\"" + wide + "\" cannot be used as a user name.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<QDialog> box = MakeMessageBox(c.text);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        TestSupport::expectEveryLabelShowsWholeText(box.get(), "MsgBox");
        for (const QPushButton* b : box->findChildren<QPushButton*>())
            TestSupport::expectCaptionWhole(b);
        EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
        const QString shown = box->findChild<QLabel*>("text")->text();
        if (c.linesAsGiven) {
            EXPECT_EQ(shown.toStdString(), ToDisplay(c.text).toStdString());
        } else {
            EXPECT_GT(shown.count('\n'), 0);
            EXPECT_EQ(QString(shown).remove('\n').remove(QChar::LineSeparator).remove(' '), ToDisplay(c.text).remove(' '));
            QString name = shown.split('\n').front();
            EXPECT_GT(name.count(QChar::LineSeparator), 0);
            EXPECT_EQ(name.remove(QChar::LineSeparator).toStdString(), "\"" + wide + "\"");
        }
        // One button: Return answers it.
        QTest::keyClick(box.get(), Qt::Key_Return);
        EXPECT_EQ(box->result(), QDialog::Accepted);
        EXPECT_FALSE(box->isVisible());
    }
}

namespace {
// A refusal as the program words it: a command that stands on a line of its
// own, given twice (for two diaries), and a line after it.
std::string refusalGiving(const std::string& command)
{
    return "The folder \"/srv/kavora/kavora Data/Ann's Data\" cannot be written (Permission denied).\r"
           "The diary of \"Ann\" belongs to the account \"bob\"; root can let you in:" +
           CommandLine(command) + "\r\"Bob\" cannot be chosen either; root can let you in:" + CommandLine(command) +
           "\rThe user was not changed.";
}

// The line of the label's text that is `line`, counted from 0; -1 where none is.
int lineOf(const QLabel& label, const std::string& line)
{
    const QStringList lines = label.text().split('\n');
    const qsizetype at = lines.indexOf(QString::fromStdString(line));
    return at < 0 ? -1 : static_cast<int>(at);
}
}

// A command a message gives stands once, on a line of its own that is never
// broken, however wide (a group whose name holds ' and $(...), a path of a
// 248-byte user name): where it is wider than the screen allows, the text
// scrolls sideways to its end. Selected with the keyboard or the mouse and
// copied, its line run by /bin/sh gives each name whole to the program it
// names and runs nothing else. Return still answers the box once the text
// has the focus.
TEST(MessageBox, ACommandIsCopiedWholeFromItsOwnLineAndRunsInAShell)
{
    const std::string group = "it's \"$(touch pwned)\" `touch pwned`";
    const std::string name = "Ann " + std::string(122 * 2, 'x').replace(0, 244, [] {
        std::string e;
        for (int i = 0; i < 122; ++i)
            e += "\xC3\xA9";
        return e;
    }());
    ASSERT_EQ(name.size(), 248u);
    const std::string path = "/srv/kavora/kavora Data/" + name + "'s Data";
    const struct {
        const char* what;
        std::string command;
        std::vector<std::pair<QString, std::vector<std::string>>> runs;   // each program and its words
        bool widerThanTheScreen;
    } cases[] = {
        {"root adds the person to a group", "adduser 'ann' " + ShellWord(group), {{"adduser", {"ann", group}}},
         false},
        {"the owner gives a diary to the group",
         "chgrp -R " + ShellWord(group) + " " + ShellWord(path) + " && chmod -R g+rwX " + ShellWord(path),
         {{"chgrp", {"-R", group, path}}, {"chmod", {"-R", "g+rwX", path}}}, true},
    };
    const TestSupport::CopiedBy ways[] = {TestSupport::CopiedBy::KeyboardAll, TestSupport::CopiedBy::KeyboardLine,
                                          TestSupport::CopiedBy::MouseTripleClick, TestSupport::CopiedBy::MouseDrag};
    for (const auto& c : cases) {
        for (const TestSupport::CopiedBy by : ways) {
            SCOPED_TRACE(std::string(c.what) + ", " + TestSupport::copiedByName(by));
            const std::unique_ptr<QDialog> box = MakeMessageBox(refusalGiving(c.command));
            box->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
            const auto* label = box->findChild<QLabel*>("text");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            const std::string line = std::string(kCommandIndent) + c.command;
            const int at = lineOf(*label, line);
            ASSERT_GE(at, 0) << label->text().toStdString();
            EXPECT_EQ(label->text().count(QString::fromStdString(c.command)), 1) << label->text().toStdString();
            const QSize needed = TestSupport::shownTextSize(*label);
            EXPECT_LE(needed.width(), label->width());
            EXPECT_LE(needed.height(), label->height());
            // Where the text is wider than its room, the room scrolls to its end.
            const auto* area = box->findChild<QScrollArea*>();
            ASSERT_EQ(area != nullptr, c.widerThanTheScreen);
            if (area) {
                EXPECT_EQ(area->viewport()->width() + area->horizontalScrollBar()->maximum(), label->width());
                EXPECT_TRUE(box->rect().contains(area->geometry()));
            } else {
                EXPECT_TRUE(box->rect().contains(label->geometry()));
            }

            const std::string copied = TestSupport::CopiedFromBox(box.get(), by, at);
            // A triple click takes the line's break with it.
            if (by == TestSupport::CopiedBy::KeyboardAll)
                EXPECT_EQ(copied, label->text().toStdString());
            else
                EXPECT_EQ(copied, by == TestSupport::CopiedBy::MouseTripleClick ? line + "\n" : line);
            QTemporaryDir top;
            ASSERT_TRUE(top.isValid());
            for (const auto& [program, words] : c.runs)
                TestSupport::WriteRecordingProgram(top.filePath("bin"), program, top.filePath(program + ".words"));
            const TestSupport::Pasted run =
                TestSupport::PasteIntoShell(TestSupport::CommandLineIn(copied), top.path(), top.filePath("bin"));
            EXPECT_EQ(run.status, 0) << run.err;
            for (const auto& [program, words] : c.runs)
                EXPECT_EQ(TestSupport::RecordedWords(top.filePath(program + ".words")), words);
            EXPECT_FALSE(QFileInfo::exists(top.filePath("pwned")));

            TestSupport::typeKey(box.get(), Qt::Key_Return);
            EXPECT_EQ(box->result(), QDialog::Accepted);
            EXPECT_FALSE(box->isVisible());
        }
    }
}

// With the text in focus and some of it selected, Escape closes the box and
// Return answers it, as before the text could be selected; Select All takes
// the focus into the text and leaves the focus order as it was.
TEST(MessageBox, EscapeAndReturnKeepTheirWorkWhileTheTextIsSelected)
{
    const struct {
        Qt::Key key;
        QDialog::DialogCode result;
    } keys[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Enter, QDialog::Accepted},
                {Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QTest::toString(k.key));
        const std::unique_ptr<QDialog> box = MakeMessageBox("No Selection Made" + CommandLine("ls -l"));
        box->show();
        TestSupport::bringToFront(box.get());
        auto* ok = box->findChild<QPushButton*>();
        EXPECT_TRUE(ok->hasFocus());
        TestSupport::typeKey(box.get(), Qt::Key_A, Qt::ControlModifier);
        auto* label = box->findChild<QLabel*>("text");
        EXPECT_TRUE(label->hasFocus());
        EXPECT_EQ(label->selectedText(), QString(label->text()).replace('\n', QChar::ParagraphSeparator));
        box->setResult(-1);
        TestSupport::typeKey(box.get(), k.key);
        EXPECT_EQ(box->result(), k.result);
        EXPECT_FALSE(box->isVisible());
    }
    // Tab goes from button to button, as in every box: the text is not in the way.
    const std::unique_ptr<QDialog> box = MakeMessageBox("No Selection Made");
    box->show();
    TestSupport::bringToFront(box.get());
    auto* ok = box->findChild<QPushButton*>();
    TestSupport::typeKey(box.get(), Qt::Key_Tab);
    EXPECT_TRUE(ok->hasFocus());
}

// Each line of the box, selected and copied as a person does and pasted
// alone into /bin/sh, runs nothing a name in it held: a name keeps to its
// line (a carriage return, a line feed or a line separator in it shows
// escaped), and a command is given only where every name in it fits its
// line, the whole path one word of it.
TEST(MessageBox, NoLineCopiedFromTheBoxRunsWhatANameHeld)
{
    std::vector<std::string> names = TestSupport::HostileNames();
    for (const std::string& name : TestSupport::LineBreakingNames())
        names.push_back(name);
    names.push_back("    touch pwned");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const std::string path = "/srv/kavora/" + name;
        const std::string message = TestSupport::RefusalNaming(path);
        const std::unique_ptr<QDialog> box = MakeMessageBox(message);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        const auto* label = box->findChild<QLabel*>("text");
        ASSERT_NE(label, nullptr);
        const QStringList lines = label->text().split('\n');
        const bool fits = !ShellCommand().name(path).unfit();
        // The message's own lines and no more (the box may break a long one to its width).
        EXPECT_EQ(ToDisplay(message).count('\n'), fits ? 3 : 2) << message;
        const std::string command = std::string(kCommandIndent) + "chmod u+rwx " + ShellWord(path);
        EXPECT_EQ(lines.count(QString::fromStdString(command)), fits ? 1 : 0);
        TestSupport::WriteRecordingProgram(top.filePath("bin"), "chmod", top.filePath("chmod.words"));
        for (int at = 0; at < lines.size(); ++at) {
            const std::string copied = TestSupport::CopiedFromBox(box.get(), TestSupport::CopiedBy::KeyboardLine, at);
            EXPECT_EQ(copied, lines[at].toStdString());
            if (IsCommandLine(copied)) {
                EXPECT_EQ(copied, fits ? command : std::string()) << "no other line is a command";
            }
            TestSupport::PasteIntoShell(copied, top.path(), top.filePath("bin"));
            EXPECT_FALSE(QFileInfo::exists(top.filePath("pwned"))) << "ran: " << copied;
        }
        const std::vector<std::string> chmodGot = TestSupport::RecordedWords(top.filePath("chmod.words"));
        EXPECT_EQ(chmodGot, fits ? std::vector<std::string>({"u+rwx", path}) : std::vector<std::string>());
        TestSupport::typeKey(box.get(), Qt::Key_Return);
    }
}

namespace {
// A folder name that runs commands wherever a shell takes a part of it for a
// line of its own: "K;touch a01;touch a02;…;touch z #".
std::string commandsName(int commands)
{
    std::string name = "K";
    for (int i = 1; i <= commands; ++i)
        name += std::string(";touch a") + char('0' + i / 10) + char('0' + i % 10);
    return name + ";touch z #";
}

// What a shell made of the name's commands in `folder`, taken away.
std::vector<std::string> madeBy(const QString& folder, int commands)
{
    std::vector<std::string> made;
    for (int i = 0; i <= commands; ++i) {
        const std::string file = i == 0 ? "z" : std::string("a") + char('0' + i / 10) + char('0' + i % 10);
        if (QFile::remove(folder + "/" + QString::fromStdString(file)))
            made.push_back(file);
    }
    return made;
}
}

// A line of a message is broken between its words only, never inside a name:
// with an application folder named "K;touch a01;…;touch z #", each line the
// box shows, copied as a person copies it (a triple click; the keyboard and
// a drag where a line ends a paragraph or is ended by a real break) and
// pasted alone into /bin/sh, runs nothing the name held. A path too wide for
// the screen stands on a line of its own, broken for the eye only: a triple
// click on any of its lines copies it whole, with the rest of its paragraph.
TEST(MessageBox, NoLineTheBoxShowsBeginsOrEndsInsideAName)
{
    const std::string user = TestSupport::longestName(248);
    const struct {
        const char* what;
        int commands;
        std::string path;
    } cases[] = {
        {"a path that fits a line", 4, "/srv/" + commandsName(4) + "/kavora Data"},
        {"a path wider than the screen", 22,
         "/srv/" + commandsName(22) + "/kavora Data/" + user + "'s Data/2028/foodLog12"},
    };
    const TestSupport::CopiedBy ways[] = {TestSupport::CopiedBy::MouseTripleClick,
                                          TestSupport::CopiedBy::KeyboardLine, TestSupport::CopiedBy::MouseDrag};
    for (const auto& c : cases) {
        const std::string message =
            "Kavora could not save the day you changed, because the folder that holds its month, " + Quoted(c.path) +
            ", cannot be entered by you or by anyone in your group: Permission denied.\rNothing was changed; the "
            "day stays as it is in memory, and its month is saved with your next change once the folder can be "
            "entered again.";
        for (const TestSupport::CopiedBy by : ways) {
            SCOPED_TRACE(std::string(c.what) + ", " + TestSupport::copiedByName(by));
            const std::unique_ptr<QDialog> box = MakeMessageBox(message);
            box->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            TestSupport::expectEveryLabelShowsWholeText(box.get(), "MsgBox");
            EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
            auto* label = box->findChild<QLabel*>("text");
            ASSERT_NE(label, nullptr);
            const QString shown = label->text();
            ASSERT_GT(shown.count('\n'), 1) << "broken to the screen's width";
            // The name whole in one paragraph: a real break never falls between its quotes.
            const QString quoted = QString::fromStdString(Quoted(c.path));
            bool whole = false;
            for (const QString& line : shown.split('\n'))
                whole = whole || QString(line).remove(QChar::LineSeparator).contains(quoted);
            EXPECT_TRUE(whole) << shown.toStdString();

            QTemporaryDir top;
            ASSERT_TRUE(top.isValid());
            const QStringList visible = TestSupport::shownLines(shown);
            int at = 0;
            for (const QString& paragraph : shown.split('\n')) {
                // A line broken for the eye alone is copied whole with its
                // paragraph by a triple click; the keyboard and a drag take
                // what is on it, part of a name too wide for the screen.
                const bool forTheEye = paragraph.contains(QChar::LineSeparator);
                for (int part = 0; part <= paragraph.count(QChar::LineSeparator); ++part, ++at) {
                    if (forTheEye && by != TestSupport::CopiedBy::MouseTripleClick)
                        continue;
                    SCOPED_TRACE("line " + std::to_string(at) + ": " + visible[at].toStdString());
                    const std::string copied = TestSupport::CopiedFromBox(box.get(), by, at);
                    if (by == TestSupport::CopiedBy::MouseTripleClick) {
                        EXPECT_EQ(QString::fromStdString(copied).remove('\n'),
                                  QString(paragraph).remove(QChar::LineSeparator));
                    } else {
                        EXPECT_EQ(copied, paragraph.toStdString());
                    }
                    TestSupport::PasteIntoShell(copied, top.path());
                    EXPECT_EQ(madeBy(top.path(), c.commands), std::vector<std::string>()) << "ran: " << copied;
                }
            }
            EXPECT_EQ(at, visible.size());
            TestSupport::typeKey(box.get(), Qt::Key_Return);
        }
    }
}
