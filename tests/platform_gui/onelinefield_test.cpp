// One-line fields keep their text on one line however it arrives.
#include <gtest/gtest.h>

#include <memory>
#include <QApplication>
#include <QClipboard>
#include <QIntValidator>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include "platform/gui/onelinefield.h"
#include "platform/gui/window.h"

namespace {
// Window subclass whose constructor puts two plain QLineEdit children in Content(). Nothing here
// makes them one-line, so the test shows the window's fields get that behaviour without extra
// setup.
class WithFields : public Window {
public:
    WithFields()
    {
        Content()->resize(300, 100);
        name = new QLineEdit(Content());
        number = new QLineEdit(Content());
        number->move(0, 40);
        // Accepts only integers 0 to 999. The test uses it to show that converting breaks does not
        // bypass a field's own validator.
        number->setValidator(new QIntValidator(0, 999, number));
        // Every edited and changed text is recorded, so the test can check that no listener ever
        // received a break or tab.
        connect(name, &QLineEdit::textEdited, this, [this](const QString& t) { edited.push_back(t); });
        connect(name, &QLineEdit::textChanged, this, [this](const QString& t) { changed.push_back(t); });
    }
    QLineEdit* name;
    QLineEdit* number;
    std::vector<QString> edited, changed;
};
}

TEST(OneLineField, LineBreaksAndTabsBecomeSpaces)
{
    const struct {
        const char* name;
        QString in, out;
    } cases[] = {
        {"LF", "Birthday\ncake", "Birthday cake"},
        {"CR", "Birthday\rcake", "Birthday cake"},
        {"CR LF is one break", "Birthday\r\ncake", "Birthday cake"},
        {"two breaks", "a\n\nb", "a  b"},
        {"tab", "Rye\tbread", "Rye bread"},
        {"line and paragraph separators", QString("a") + QChar(0x2028) + "b" + QChar(0x2029), "a b "},
        {"other control characters dropped", QString("a") + QChar(0x01) + "b" + QChar(0x7F), "ab"},
        {"trailing break", "cake\n", "cake "},
        {"plain text unchanged", QString::fromUtf8("Crème brûlée 🍰"), QString::fromUtf8("Crème brûlée 🍰")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is traced by name. For example, CR LF yields one space but two LFs yield two.
        EXPECT_EQ(OneLine(c.in), c.out);
    }
}

// Through the clipboard, a drop-like insert and code: the field never holds a
// break, and its listeners never see one.
TEST(OneLineField, EveryFieldOfAWindowStaysOnOneLine)
{
    std::unique_ptr<WithFields> w(Window::Make<WithFields>());
    QApplication::clipboard()->setText("Birthday\r\ncake\t");
    w->name->setText("My ");
    w->name->setFocus();
    w->name->setCursorPosition(3);
    QTest::keySequence(w->name, QKeySequence::Paste);
    EXPECT_EQ(w->name->text(), "My Birthday cake ");
    // 17 is 3 (the length of "My ") plus 14 (the length of "Birthday cake ", the pasted text with
    // CR LF and tab each turned into a space).
    EXPECT_EQ(w->name->cursorPosition(), 17);   // after the pasted text
    QTest::keyClicks(w->name, "!");
    EXPECT_EQ(w->name->text(), "My Birthday cake !");

    w->name->setCursorPosition(2);
    w->name->insert("\n2\n");   // what a drop or the X11 selection inserts
    // Inserting at position 2 turns "\n2\n" into " 2 ", placed between "My" and " Birthday cake
    // !".
    EXPECT_EQ(w->name->text(), "My 2  Birthday cake !");
    w->name->setText("set\nin code");
    EXPECT_EQ(w->name->text(), "set in code");
    for (const auto* seen : {&w->edited, &w->changed})
        for (const QString& t : *seen)
            EXPECT_FALSE(t.contains('\n') || t.contains('\r') || t.contains('\t')) << t.toStdString();
    // Without this check, an empty list would let the loop above pass without testing anything.
    EXPECT_FALSE(w->edited.empty());

    // A field with its own check keeps it.
    w->number->setText("12");
    w->number->insert("\n3");
    // "12" followed by " 3" gives "12 3", which the validator rejects, so the text stays "12".
    EXPECT_EQ(w->number->text(), "12");
}
