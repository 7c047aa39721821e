#pragma once
// Message windows read whole: every label shows its whole text, the buttons
// lie inside the window and the whole window on its screen.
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
    for (const QPushButton* b : content->findChildren<QPushButton*>()) {
        if (!b->isHidden()) {
            EXPECT_TRUE(content->rect().contains(b->geometry())) << name << " " << b->objectName().toStdString();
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
