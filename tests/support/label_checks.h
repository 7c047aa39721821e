#pragma once
// Labels show their whole text. expectLabelsShowWholeText: every one-line
// label of a window shows its whole text, and no control covers it (lines and
// other labels aside). expectEveryLabelShowsWholeText: every label, of one line
// or several, wrapped or not, shows every line whole, within its height and
// inside the window, and no control covers it. expectChoiceCaptionsWhole: every
// check box and radio button caption shows whole beside its indicator.
// expectCaptionWhole: a push button's caption shows whole inside its frame.
// expectNameShortenedToFit: a name too long for its label is shortened in the
// middle, and no more than it must be. expectShowsName: a label that shows a
// name shows it whole where it fits, else shortened so, the whole name then its
// tooltip.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <algorithm>
#include <string>
#include "platform/core/text.h"

namespace TestSupport {

// The lines of a label that does not wrap: each ended by a line break or a
// line separator (a break for the eye only, within a paragraph).
inline QStringList shownLines(const QString& text)
{
    return QString(text).replace(QChar::LineSeparator, QLatin1Char('\n')).split('\n');
}

// No control but lines and other labels overlaps where the label shows its text.
inline void expectNothingCovers(const QLabel* label, const QRect& shown)
{
    for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* line = qobject_cast<QFrame*>(other);
        if (other == label || other->isHidden() || other->inherits("QLabel") ||
            (line && (line->frameShape() == QFrame::HLine || line->frameShape() == QFrame::VLine)))
            continue;
        EXPECT_FALSE(other->geometry().intersects(shown)) << other->objectName().toStdString();
    }
}

inline void expectLabelsShowWholeText(const QWidget* content, const std::string& name)
{
    for (QLabel* label : content->findChildren<QLabel*>()) {
        const QString t = label->text();
        if (t.isEmpty() || shownLines(t).size() > 1 || label->wordWrap())
            continue;
        SCOPED_TRACE(name + " " + label->objectName().toStdString());
        const QFontMetrics fm(label->font());
        // Trailing spaces show nothing.
        QString shownText = t;
        while (shownText.endsWith(' '))
            shownText.chop(1);
        const int advance = fm.horizontalAdvance(shownText);
        EXPECT_LE(advance, label->width()) << t.toStdString();
        const QRect shown = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                                QSize(std::min(advance, label->width()), fm.height()),
                                                label->geometry());
        expectNothingCovers(label, shown);
    }
}

// The size the label's text takes as the label lays it out: wrapped at its
// width when it wraps, else one line per line of the text. Blanks at the end
// of a line show nothing.
inline QSize shownTextSize(const QLabel& label)
{
    const QFontMetrics fm(label.font());
    const QString t = label.text();
    if (label.wordWrap())
        return fm.boundingRect(QRect(0, 0, label.width(), 100000), Qt::TextWordWrap | label.alignment(), t).size();
    const QStringList lines = shownLines(t);
    int width = 0;
    for (QString line : lines) {
        while (line.endsWith(' '))
            line.chop(1);
        width = std::max(width, fm.horizontalAdvance(line));
    }
    // One line may sit in a box a little lower than the font, centred in it.
    const int height = lines.size() == 1 ? std::min(fm.height(), label.height())
                                         : static_cast<int>(lines.size() - 1) * fm.lineSpacing() + fm.height();
    return {width, height};
}

inline void expectEveryLabelShowsWholeText(const QWidget* content, const std::string& name)
{
    for (QLabel* label : content->findChildren<QLabel*>()) {
        const QString t = label->text();
        if (t.isEmpty())
            continue;
        SCOPED_TRACE(name + " " + label->objectName().toStdString());
        const QSize needed = shownTextSize(*label);
        EXPECT_LE(needed.width(), label->width()) << t.toStdString();
        EXPECT_LE(needed.height(), label->height()) << t.toStdString();
        const QRect shown = QStyle::alignedRect(Qt::LeftToRight, label->alignment(), needed.boundedTo(label->size()),
                                                label->geometry());
        EXPECT_TRUE(label->parentWidget()->rect().contains(shown)) << t.toStdString();
        expectNothingCovers(label, shown);
    }
}

// The caption of every check box and radio button fits the room the style
// leaves it beside the indicator: on one line, or, in a control that wraps its
// caption, broken at words onto lines that fit the control's height.
inline void expectChoiceCaptionsWhole(const QWidget* content, const std::string& name)
{
    for (QAbstractButton* b : content->findChildren<QAbstractButton*>()) {
        const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
        if ((!radio && !qobject_cast<QCheckBox*>(b)) || b->text().isEmpty())
            continue;
        SCOPED_TRACE(name + " " + b->objectName().toStdString());
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect room =
            b->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, b);
        const QFontMetrics fm(b->font());
        const int oneLine = fm.horizontalAdvance(b->text());
        if (oneLine <= room.width()) {
            EXPECT_LE(fm.height(), room.height());
            continue;
        }
        EXPECT_TRUE(b->inherits("WrappingCheckBox"))
            << "\"" << b->text().toStdString() << "\" needs " << oneLine << " px beside its indicator and has "
            << room.width();
        const QRect wrapped = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, b->text());
        EXPECT_LE(wrapped.width(), room.width());
        EXPECT_LE(wrapped.height(), room.height()) << b->text().toStdString();
    }
}

// The caption, in the button's font and with the margin the style keeps
// beside it, fits the room the style leaves inside the button's frame.
inline void expectCaptionWhole(const QPushButton* b)
{
    SCOPED_TRACE(b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"");
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    if (b->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, b);
    const int text = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text()).width();
    EXPECT_LE(text + margin, room.width()) << "the caption needs " << text << " px and its margin " << margin
                                           << ", the button leaves " << room.width() << " of its " << b->width();
}

// A name too long for its label, as a person sees it shown: every line of the
// label's text fits the width of its contents in the label's font; the text is
// head, the name's start, one "…", the name's end and tail (blanks and line
// breaks aside), its start and end each not empty; and the name is shortened
// no more than it must be: the next letter of the name on either side of the
// "…" (with the blanks before it) would make that line too wide.
inline void expectNameShortenedToFit(const QLabel* label, const QString& head, const QString& name,
                                     const QString& tail)
{
    // Unrounded, as the label lays its text out: a letter may need less than a pixel.
    const QFontMetricsF fm(label->font());
    const qreal room = label->contentsRect().width();
    const auto width = [&fm](QString line) {
        while (line.endsWith(' '))
            line.chop(1);
        return fm.horizontalAdvance(line);
    };
    const QString shown = label->text();
    const QStringList lines = shown.split('\n');
    for (const QString& line : lines)
        EXPECT_LE(width(line), room) << line.toStdString();

    const QChar ellipsis(0x2026);
    const auto isBlank = [](QChar c) { return c.isSpace(); };
    const auto flat = [&](QString s) {
        s.remove(QRegularExpression(QStringLiteral("\\s")));
        return s;
    };
    ASSERT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
    const QString all = flat(shown);
    ASSERT_TRUE(all.startsWith(flat(head)) && all.endsWith(flat(tail))) << shown.toStdString();
    const QStringList parts = all.mid(flat(head).size(), all.size() - flat(head + tail).size()).split(ellipsis);
    ASSERT_EQ(parts.size(), 2) << shown.toStdString();
    const QString start = parts[0], end = parts[1];
    ASSERT_FALSE(start.isEmpty() || end.isEmpty()) << shown.toStdString();
    ASSERT_TRUE(flat(name).startsWith(start) && flat(name).endsWith(end)) << shown.toStdString();

    // The letter of the name after its shown start and the one before its
    // shown end, each with the blanks between it and the shown part.
    const auto afterLetters = [&](qsizetype letters) {
        qsizetype at = 0;
        for (qsizetype seen = 0; seen < letters; ++at)
            seen += isBlank(name[at]) ? 0 : 1;
        return at;
    };
    const qsizetype startEnds = afterLetters(start.size());
    qsizetype endBegins = afterLetters(flat(name).size() - end.size());
    while (endBegins < name.size() && isBlank(name[endBegins]))
        ++endBegins;
    qsizetype nextLetter = startEnds;
    while (nextLetter < endBegins && isBlank(name[nextLetter]))
        ++nextLetter;
    ASSERT_LT(nextLetter, endBegins) << "the \u2026 leaves out no letter: " << shown.toStdString();
    qsizetype lastLetter = endBegins - 1;
    while (isBlank(name[lastLetter]))
        --lastLetter;
    // A letter is what shows as one: a base with its accents.
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, name);
    letters.setPosition(nextLetter);
    const QString before = name.mid(startEnds, letters.toNextBoundary() - startEnds);
    letters.setPosition(lastLetter + 1);
    lastLetter = letters.toPreviousBoundary();
    const QString after = name.mid(lastLetter, endBegins - lastLetter);

    // The line that holds the "…", with that letter beside it (the blanks it
    // already shows there counted).
    const QString line =
        *std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(ellipsis); });
    const qsizetype at = line.indexOf(ellipsis);
    qsizetype blanksBefore = 0, blanksAfter = 0;
    while (at - blanksBefore > 0 && isBlank(line[at - blanksBefore - 1]))
        ++blanksBefore;
    while (at + 1 + blanksAfter < line.size() && isBlank(line[at + 1 + blanksAfter]))
        ++blanksAfter;
    const QString moreStart = line.left(at) + before.mid(std::min(blanksBefore, before.size() - 1)) + line.mid(at);
    const QString moreEnd =
        line.left(at + 1) + after.left(std::max<qsizetype>(1, after.size() - blanksAfter)) + line.mid(at + 1);
    EXPECT_GT(width(moreStart), room) << "room for one more letter: " << moreStart.toStdString();
    EXPECT_GT(width(moreEnd), room) << "room for one more letter: " << moreEnd.toStdString();
}

// A label showing a stored name, measured with the label's own font as it lays
// the text out: every line within its width and, together, its height; the
// name whole with no tooltip, or shortened in its middle no more than it must
// be with the whole name as its tooltip.
inline void expectShowsName(const QLabel* label, const std::string& name)
{
    const QString whole = ToDisplay(name);
    SCOPED_TRACE(label->objectName().toStdString() + " showing \"" + name + "\"");
    const QFontMetricsF fm(label->font());
    const QRect room = label->contentsRect();
    const QStringList lines = label->text().split('\n');
    for (QString line : lines) {
        while (line.endsWith(' '))
            line.chop(1);
        EXPECT_LE(fm.horizontalAdvance(line), room.width()) << line.toStdString();
    }
    EXPECT_LE((lines.size() - 1) * fm.lineSpacing() + fm.height(), std::max<qreal>(room.height(), fm.height()))
        << label->text().toStdString();
    if (!label->text().contains(QChar(0x2026))) {
        EXPECT_EQ(label->text().split('\n').join(' ').simplified(), whole.simplified());
        EXPECT_EQ(label->toolTip().toStdString(), "");
        return;
    }
    expectNameShortenedToFit(label, QString(), whole, QString());
    EXPECT_EQ(label->toolTip().toStdString(), whole.toStdString());
}

}
