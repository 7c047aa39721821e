// Buttons that grow to the caption they are given.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include "label_checks.h"
#include "platform/gui/labeltext.h"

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
