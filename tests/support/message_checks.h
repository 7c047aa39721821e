#pragma once
// Message windows read whole: every label shows its whole text, every button
// its whole caption, the buttons lie inside the window apart from one another,
// and the whole window lies on its screen.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <string>
#include "label_checks.h"
#include "platform/gui/window.h"

namespace TestSupport {

inline void expectShownWhole(const QWidget* window, const QWidget* content, const std::string& name)
{
    expectEveryLabelShowsWholeText(content, name);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry())) << name;
    const QList<QPushButton*> buttons = content->findChildren<QPushButton*>();
    for (const QPushButton* b : buttons) {
        if (b->isHidden())
            continue;
        SCOPED_TRACE(name + " " + b->objectName().toStdString());
        EXPECT_TRUE(content->rect().contains(b->geometry()));
        expectCaptionWhole(b);
        for (const QPushButton* other : buttons) {
            if (other != b && !other->isHidden()) {
                EXPECT_FALSE(b->geometry().intersects(other->geometry())) << other->objectName().toStdString();
            }
        }
    }
}

// A name of `bytes` bytes made of words, as long as a name may be.
inline std::string longestName(size_t bytes)
{
    std::string name;
    while (name.size() < bytes)
        name += "Wholewheat Walnut Waffles ";
    name.resize(bytes);
    return name;
}

// A scripted answer to a message window: read it whole, then press the button.
inline std::function<void(Window&)> readWholeThenPress(const char* button)
{
    return [button](Window& w) {
        expectShownWhole(&w, w.Content(), w.metaObject()->className());
        w.findChild<QPushButton*>(button)->click();
    };
}

}
