// A text area in a form: Tab moves through the window as in every other field,
// and no tab gets into its text however it arrives.
#include <gtest/gtest.h>

#include <memory>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include "keyboard.h"
#include "platform/gui/textarea.h"
#include "platform/gui/window.h"

namespace {
class WithArea : public Window {
public:
    WithArea()
    {
        Content()->resize(300, 200);
        before = new QLineEdit(Content());
        area = new QPlainTextEdit(Content());
        area->setGeometry(0, 40, 200, 90);
        after = new QPushButton("After", Content());
        after->move(0, 150);
        TabsMoveTheFocus(*area);
        connect(area, &QPlainTextEdit::textChanged, this, [this] { seen.push_back(area->toPlainText()); });
    }
    QLineEdit* before;
    QPlainTextEdit* area;
    QPushButton* after;
    std::vector<QString> seen;
};
}

TEST(TextArea, TabAndShiftTabMoveTheFocusAndTypeNothing)
{
    std::unique_ptr<WithArea> w(Window::Make<WithArea>());
    TestSupport::bringToFront(w.get());
    QTest::mouseClick(w->area->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), w->area);
    QTest::keyClicks(w->area, "Walk");
    QTest::keyClick(w->area, Qt::Key_Return);
    QTest::keyClicks(w->area, "daily");
    QTest::keyClick(w->area, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->after);
    QTest::keyClick(w->after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->area);
    QTest::keyClick(w->area, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->before);
    // Tabs that a modifier sends on stay out too.
    w->area->setFocus();
    QTest::keyClick(w->area, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(w->area, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->area->toPlainText(), "Walk\ndaily");
}

// Pasted, inserted like a drop, or set by code: one space for each tab, line
// breaks kept, the cursor after what was pasted, and the area's listeners
// never see a tab.
TEST(TextArea, TabsThatArriveBecomeSpaces)
{
    std::unique_ptr<WithArea> w(Window::Make<WithArea>());
    TestSupport::bringToFront(w.get());
    w->area->setFocus();
    QTest::keyClicks(w->area, "Eat !");
    QTextCursor at = w->area->textCursor();
    at.setPosition(4);
    w->area->setTextCursor(at);
    QApplication::clipboard()->setText("\tgreens\tand\nbeans\t");
    QTest::keySequence(w->area, QKeySequence::Paste);
    EXPECT_EQ(w->area->toPlainText(), "Eat  greens and\nbeans !");
    EXPECT_EQ(w->area->textCursor().position(), 22);   // after the pasted text
    w->area->insertPlainText("\t");
    EXPECT_EQ(w->area->toPlainText(), "Eat  greens and\nbeans  !");
    w->area->setPlainText("a\tb\tc");
    EXPECT_EQ(w->area->toPlainText(), "a b c");
    ASSERT_FALSE(w->seen.empty());
    for (const QString& t : w->seen)
        EXPECT_FALSE(t.contains('\t')) << t.toStdString();
}
