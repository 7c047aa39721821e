#pragma once
// Keys as a person types them: the window is in front, and each key goes to
// the widget that has the focus (the window itself when none of it has).
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <vector>

namespace TestSupport {

inline void bringToFront(QWidget* window)
{
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

inline void typeKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* to = QApplication::focusWidget();
    if (!to || to->window() != window)
        to = window;
    QTest::keyClick(to, key, modifiers);
}

// The window in front, then each key in turn.
inline void typeKeys(QWidget* window, const std::vector<Qt::Key>& keys)
{
    bringToFront(window);
    for (Qt::Key key : keys)
        typeKey(window, key);
}

}
