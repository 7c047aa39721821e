#pragma once
// A message's text copied as a person copies it, and what the clipboard
// then holds: with the keyboard (Select All and Copy for the whole text, or
// Select All, then the arrows to a line, Home, Shift+End and Copy), or with
// the mouse (a triple click on a line, or a drag from a line's start to past
// its end, then Copy from the keyboard). CommandLineIn: the one line of a
// copied text that holds a command, as a person takes it into a shell.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <string>
#include <vector>
#include "keyboard.h"
#include "platform/core/text.h"

namespace TestSupport {

enum class CopiedBy { KeyboardAll, KeyboardLine, MouseTripleClick, MouseDrag };

inline const char* copiedByName(CopiedBy by)
{
    switch (by) {
    case CopiedBy::KeyboardAll:
        return "keyboard, all";
    case CopiedBy::KeyboardLine:
        return "keyboard, one line";
    case CopiedBy::MouseTripleClick:
        return "mouse, triple click";
    case CopiedBy::MouseDrag:
        return "mouse, drag";
    }
    return "";
}

// The middle of line `line` of the label's text, `x` from its left.
inline QPoint pointOnLine(const QLabel& label, int line, int x)
{
    const QFontMetrics fm(label.font());
    const QRect text = label.contentsRect();
    return {text.left() + x, text.top() + line * fm.lineSpacing() + fm.height() / 2};
}

// What the clipboard holds once `line` (counted from 0) of the label's text,
// or all of it, was selected and copied so in `window`, as UTF-8. Select All
// must reach the label from the window (a message box's does), or the label
// have the focus.
inline std::string CopiedFrom(QWidget* window, QLabel* label, CopiedBy by, int line = 0)
{
    QApplication::clipboard()->clear();
    bringToFront(window);
    const auto copy = [&] { typeKey(window, Qt::Key_C, Qt::ControlModifier); };
    switch (by) {
    case CopiedBy::KeyboardAll:
        typeKey(window, Qt::Key_A, Qt::ControlModifier);
        copy();
        break;
    case CopiedBy::KeyboardLine:
        typeKey(window, Qt::Key_A, Qt::ControlModifier);
        typeKey(window, Qt::Key_Home, Qt::ControlModifier);
        for (int down = 0; down < line; ++down)
            typeKey(window, Qt::Key_Down);
        typeKey(window, Qt::Key_Home);
        typeKey(window, Qt::Key_End, Qt::ShiftModifier);
        copy();
        break;
    case CopiedBy::MouseTripleClick: {
        const QPoint at = pointOnLine(*label, line, 8);
        QTest::mouseDClick(label, Qt::LeftButton, {}, at);
        QTest::mouseClick(label, Qt::LeftButton, {}, at);
        copy();
        break;
    }
    case CopiedBy::MouseDrag: {
        // From before the line's first letter to past its last.
        QTest::mousePress(label, Qt::LeftButton, {}, pointOnLine(*label, line, 0));
        QTest::mouseMove(label, pointOnLine(*label, line, label->width() / 2));
        QTest::mouseMove(label, pointOnLine(*label, line, label->width() - 1));
        QTest::mouseRelease(label, Qt::LeftButton, {}, pointOnLine(*label, line, label->width() - 1));
        copy();
        break;
    }
    }
    return QApplication::clipboard()->text().toStdString();
}

// The same from a message box (MakeMessageBox): its text.
inline std::string CopiedFromBox(QDialog* box, CopiedBy by, int line = 0)
{
    auto* label = box->findChild<QLabel*>(QStringLiteral("text"));
    if (!label) {
        ADD_FAILURE() << "the box has no text";
        return {};
    }
    return CopiedFrom(box, label, by, line);
}

// The lines of a copied text.
inline std::vector<std::string> copiedLines(const std::string& copied)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at <= copied.size();) {
        const size_t end = std::min(copied.find('\n', at), copied.size());
        lines.push_back(copied.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The one line of `copied` that is a command, whole, indent and all; a
// failure where there is none or more than one.
inline std::string CommandLineIn(const std::string& copied)
{
    std::vector<std::string> commands;
    for (const std::string& line : copiedLines(copied))
        if (IsCommandLine(line))
            commands.push_back(line);
    EXPECT_EQ(commands.size(), 1u) << copied;
    return commands.empty() ? std::string() : commands.front();
}

}
