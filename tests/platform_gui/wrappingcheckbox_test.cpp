// A check box whose caption is too wide for one line beside its indicator:
// the style draws the whole caption, broken at words into lines that fit
// beside the indicator, and a click on any line of it toggles the box.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>
#include <memory>
#include "platform/gui/wrappingcheckbox.h"

namespace {
const QString kCaption = "Make the Selected Startup User also the Current User";

// Keeps the texts the check box has the style draw.
class TextRecorder : public QProxyStyle {
public:
    TextRecorder() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        drawn.push_back(text);
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, role);
    }
    mutable QStringList drawn;
};

// The room the style gives the caption beside the indicator.
QRect captionRoom(const QCheckBox& box)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    return box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
}

struct Box {
    TextRecorder style;
    std::unique_ptr<WrappingCheckBox> box;
    Box(const QString& caption, QSize size) : box(std::make_unique<WrappingCheckBox>(caption))
    {
        box->setStyle(&style);
        box->resize(size);
    }
};
}

TEST(WrappingCheckBox, DrawsTheWholeCaptionInLinesThatFit)
{
    const struct {
        const char* name;
        QString caption;
        QSize size;
        int lines;
    } cases[] = {
        {"too wide: two lines", kCaption, {239, 37}, 2},
        {"fits: one line", "Make current", {239, 37}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box b(c.caption, c.size);
        const QFontMetrics fm(b.box->font());
        const QRect room = captionRoom(*b.box);
        b.box->grab();
        ASSERT_EQ(b.style.drawn.size(), 1);
        const QStringList lines = b.style.drawn[0].split('\n');
        EXPECT_EQ(lines.size(), c.lines) << b.style.drawn[0].toStdString();
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), room.width()) << line.toStdString();
        EXPECT_LE((lines.size() - 1) * fm.lineSpacing() + fm.height(), room.height());
        // Every word drawn, none lost at a break.
        EXPECT_EQ(lines.join(' ').remove(' '), QString(c.caption).remove(' '));
        EXPECT_EQ(b.box->text(), c.caption);   // the caption as set
    }
}

TEST(WrappingCheckBox, AClickOnEitherLineOrSpaceTogglesIt)
{
    Box b(kCaption, {239, 37});
    b.box->show();
    const QFontMetrics fm(b.box->font());
    const QRect room = captionRoom(*b.box);
    ASSERT_GT(fm.horizontalAdvance(kCaption), room.width());   // two lines
    // The two lines stand centred in the box, one above the other; the foot of
    // the second lies below where one line would stand.
    const int firstTop = (b.box->height() - fm.lineSpacing() - fm.height()) / 2;
    const QPoint onFirstLine(room.left() + 8, firstTop + fm.height() / 2);
    const QPoint onSecondLine(room.left() + 8, firstTop + fm.lineSpacing() + fm.height() - 2);
    int toggles = 0;
    QObject::connect(b.box.get(), &QCheckBox::toggled, [&] { ++toggles; });
    QTest::mouseClick(b.box.get(), Qt::LeftButton, {}, onSecondLine);
    EXPECT_TRUE(b.box->isChecked());
    QTest::mouseClick(b.box.get(), Qt::LeftButton, {}, onFirstLine);
    EXPECT_FALSE(b.box->isChecked());
    b.box->setFocus();
    QTest::keyClick(b.box.get(), Qt::Key_Space);
    EXPECT_TRUE(b.box->isChecked());
    EXPECT_EQ(toggles, 3);
}
