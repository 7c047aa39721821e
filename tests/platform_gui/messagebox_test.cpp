#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>
#include <string>
#include "label_checks.h"
#include "platform/core/text.h"
#include "platform/gui/application.h"

// The box MsgBox shows: the text whole, its lines broken where the text
// breaks them, however long a line is (a path of a long user name, say); only
// a line wider than the screen is broken too, and nothing of it is lost.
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
            EXPECT_EQ(QString(shown).remove('\n').remove(' '), ToDisplay(c.text).remove(' '));
        }
        // One button: Return answers it.
        QTest::keyClick(box.get(), Qt::Key_Return);
        EXPECT_EQ(box->result(), QDialog::Accepted);
        EXPECT_FALSE(box->isVisible());
    }
}
